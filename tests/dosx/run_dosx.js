#!/usr/bin/env node
// Runs DOS programs in DOSBox-X (WebAssembly, from the npm package
// `emulators`) headless, for the tests of 8086 and 286 PCs.
//
//   node run_dosx.js FOLDER
//
// FOLDER holds what the run starts with and gets what it ends with:
//   run.json    the job (below)
//   c/ d/ ...   one host folder per drive letter: copied into the emulator
//               as folders of the same name, mounted by the [autoexec] of
//               run.json (`mount c c`), and written back whole after the
//               run (files the run removed are removed, new ones added)
//   stdout.txt  written: the DOS console output of the whole run
//   result.json written: {"completed", "error", "cputype", "fpu", "seconds"}
//
// run.json:
//   conf        the dosbox.conf text without [autoexec]
//   autoexec    its [autoexec] lines; they must end by echoing endMarker
//   endMarker   the console text that ends the run (default KORVANEK-END)
//   keys        [{"after": TEXT, "codes": [GLFW key codes]}]: once TEXT has
//               appeared on the console (after the previous entry's TEXT),
//               each code is pressed and released in turn
//   timeoutSeconds  the run is abandoned after this (default 120)
//
// `exit` in the [autoexec] does not end DOSBox-X here and the program's exit
// code never leaves it: the autoexec notes what it needs on the console or
// in files, and this script ends the emulator once the marker is seen. The
// configuration DOSBox-X took is read back with `config -get`, as an
// unknown cputype silently falls back to auto. That command now and then
// crashes this build of DOSBox-X ("null function or function signature
// mismatch", about one run in five): each run is a child process of this
// one, and a run that dies before the configuration was read back, when
// nothing of the job has run yet, is started again, at most kAttempts times.
"use strict";
const fs = require("fs");
const path = require("path");
const childProcess = require("child_process");

const kAttempts = 8;
const kConfigDone = "KORVANEK-CONF-DONE";

const dist = path.join(__dirname, "..", "..", ".cache", "emulators", "node_modules", "emulators", "dist");

function fail(folder, message) {
    fs.writeFileSync(path.join(folder, "result.json"), JSON.stringify({ completed: false, error: message }));
    console.error("run_dosx: " + message);
    process.exit(1);
}

// Every file under root, as paths relative to root with "/".
function HostFiles(root, prefix, out) {
    for (const entry of fs.readdirSync(path.join(root, prefix), { withFileTypes: true })) {
        const relative = prefix ? prefix + "/" + entry.name : entry.name;
        if (entry.isDirectory()) HostFiles(root, relative, out);
        else if (entry.isFile()) out.push(relative);
    }
    return out;
}

// Every file of an fsTree node, with its path from the emulator's root.
function TreeFiles(node, prefix, out) {
    for (const child of node.nodes || []) {
        const relative = prefix ? prefix + "/" + child.name : child.name;
        if (child.nodes !== null) TreeFiles(child, relative, out);
        else out.push(relative);
    }
    return out;
}

// A marker line echoed with the configuration value DOSBox-X runs with.
function ConfigEcho(name) {
    return [`echo KORVANEK-CONF ${name.replace(" ", "-")}`, `config -get "${name}"`];
}

// Runs the job in child processes until one gets past the configuration.
function Supervise(folder) {
    for (let attempt = 1; attempt <= kAttempts; ++attempt) {
        fs.rmSync(path.join(folder, "result.json"), { force: true });
        fs.rmSync(path.join(folder, "stdout.txt"), { force: true });
        const child = childProcess.spawnSync(process.execPath, [__filename, "--attempt", folder], {
            stdio: ["ignore", "inherit", "pipe"], maxBuffer: 64 << 20 });
        const stderr = child.stderr ? child.stderr.toString("latin1") : "";
        if (fs.existsSync(path.join(folder, "result.json"))) {
            process.stderr.write(stderr);
            process.exit(child.status === 0 ? 0 : 1);
        }
        const shown = fs.existsSync(path.join(folder, "stdout.txt"))
            ? fs.readFileSync(path.join(folder, "stdout.txt"), "latin1") : "";
        const crash = stderr.split("\n").filter((line) => /Error/.test(line)).map((l) => l.slice(0, 200)).join("; ");
        if (shown.includes(kConfigDone)) {
            // The job had started: its drives may have changed.
            fail(folder, "DOSBox-X died during the run: " + (crash || "no message"));
        }
        console.error(`run_dosx: attempt ${attempt}: DOSBox-X died before the run (${crash || "no message"})`);
    }
    fail(folder, `DOSBox-X died before the run in each of ${kAttempts} attempts`);
}

async function Main() {
    if (process.argv[2] !== "--attempt") {
        if (!process.argv[2]) {
            console.error("usage: run_dosx.js FOLDER");
            process.exit(2);
        }
        Supervise(process.argv[2]);
        return;
    }
    const folder = process.argv[3];
    let job;
    try {
        job = JSON.parse(fs.readFileSync(path.join(folder, "run.json"), "utf8"));
    } catch (e) {
        fail(folder, "cannot read run.json: " + e.message);
    }
    if (!fs.existsSync(path.join(dist, "emulators.js")))
        fail(folder, "the npm package emulators is not installed in " + dist + " (tools/install_deps.sh)");
    require(path.join(dist, "emulators.js"));
    const emulators = global.emulators;
    emulators.pathPrefix = dist + "/";

    const endMarker = job.endMarker || "KORVANEK-END";
    const autoexec = ["@echo off", ...ConfigEcho("cpu cputype"), ...ConfigEcho("cpu fpu"), "echo " + kConfigDone,
                      ...job.autoexec];
    const conf = job.conf + "\n[autoexec]\n" + autoexec.join("\n") + "\n";

    // Drive folders: one-letter folders beside run.json.
    const drives = fs.readdirSync(folder, { withFileTypes: true })
        .filter((e) => e.isDirectory() && /^[a-z]$/.test(e.name)).map((e) => e.name);
    const init = [{ dosboxConf: conf, jsdosConf: { version: emulators.version } }];
    for (const drive of drives) {
        const files = HostFiles(path.join(folder, drive), "", []);
        for (const file of files) {
            // A copy: a small Buffer is a view into Node's shared pool, which
            // the emulator would take whole.
            init.push({ path: drive + "/" + file, contents: new Uint8Array(fs.readFileSync(path.join(folder, drive, file))) });
        }
        if (files.length === 0) init.push({ path: drive + "/.keep", contents: new Uint8Array(0) });
    }

    const started = Date.now();
    // A crash of the emulator still leaves what the console showed.
    process.on("exit", () => {
        if (!ended) fs.writeFileSync(path.join(folder, "stdout.txt"), console_, "latin1");
    });
    const ci = await emulators.dosboxXNode(init);
    let console_ = "";
    let keyIndex = 0;
    let keySearchFrom = 0;
    let ended = false;
    const timeoutSeconds = job.timeoutSeconds || 120;

    const finish = async (error) => {
        if (ended) return;
        ended = true;
        fs.writeFileSync(path.join(folder, "stdout.txt"), console_, "latin1");
        const result = { completed: !error, error: error || "", seconds: (Date.now() - started) / 1000 };
        const conf = /KORVANEK-CONF cpu-cputype\r?\n([^\r\n]*)/.exec(console_);
        const fpu = /KORVANEK-CONF cpu-fpu\r?\n([^\r\n]*)/.exec(console_);
        result.cputype = conf ? conf[1].trim() : "";
        result.fpu = fpu ? fpu[1].trim() : "";
        if (!error) {
            try {
                // Only files the tree lists are read: a read of a missing
                // file never resolves.
                const tree = await ci.fsTree();
                const files = TreeFiles(tree, "", []).filter((f) => drives.includes(f.split("/")[0]));
                for (const drive of drives) fs.rmSync(path.join(folder, drive), { recursive: true, force: true });
                for (const file of files) {
                    if (file.endsWith("/.keep")) continue;
                    const bytes = await ci.fsReadFile(file);
                    fs.mkdirSync(path.dirname(path.join(folder, file)), { recursive: true });
                    fs.writeFileSync(path.join(folder, file), bytes);
                }
                for (const drive of drives) fs.mkdirSync(path.join(folder, drive), { recursive: true });
            } catch (e) {
                result.completed = false;
                result.error = "reading the drives back failed: " + e.message;
            }
        }
        fs.writeFileSync(path.join(folder, "result.json"), JSON.stringify(result));
        try {
            await ci.exit();
        } catch (e) {
            // The emulator is gone either way.
        }
        process.exit(result.completed ? 0 : 1);
    };

    const pressDueKeys = () => {
        while (keyIndex < (job.keys || []).length) {
            const entry = job.keys[keyIndex];
            const at = console_.indexOf(entry.after, keySearchFrom);
            if (at < 0) return;
            keySearchFrom = at + entry.after.length;
            ++keyIndex;
            for (const code of entry.codes) ci.simulateKeyPress(code);
        }
    };

    ci.events().onStdout((text) => {
        if (process.env.KORVANEK_DOSX_TRACE)
            process.stderr.write(`${Date.now() - started} ms: ${JSON.stringify(text.slice(-200))}\n`);
        console_ += text;
        pressDueKeys();
        if (console_.includes(endMarker)) finish(null);
    });
    setTimeout(() => finish(`the run did not end within ${timeoutSeconds} s (no ${endMarker} on the console)`),
               timeoutSeconds * 1000);
}

Main().catch((e) => {
    console.error("run_dosx: " + (e && e.stack ? e.stack : e));
    process.exit(1);
});
