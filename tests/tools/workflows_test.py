#!/usr/bin/env python3
"""The GitHub workflows (.github/workflows/) parse and stay thin: every step
after the checkout runs a make target of the Makefile or a script of the
repository, which the tests here run; the CI job starts from a bare Debian 12
that only the install step fills; the release runs on a vX.Y.Z tag, checks
the tag first, and attaches what make dist wrote."""
import fnmatch
import os
import re
import shlex
import sys
import unittest

import yaml

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def Load(name):
    with open(os.path.join(REPO, ".github", "workflows", name), encoding="utf-8") as file:
        workflow = yaml.safe_load(file)
    # YAML 1.1 reads the key `on` as true.
    workflow["on"] = workflow.pop(True, workflow.get("on"))
    return workflow


def MakeTargets():
    with open(os.path.join(REPO, "Makefile"), encoding="utf-8") as file:
        return {m.group(1) for m in re.finditer(r"^([a-z][a-z0-9_-]*):", file.read(), re.M)}


def OnlyJob(workflow):
    jobs = list(workflow["jobs"].values())
    assert len(jobs) == 1, "one job"
    return jobs[0]


def CheckoutIndex(steps):
    return next(i for i, step in enumerate(steps) if step.get("uses", "").startswith("actions/checkout@"))


def Commands(steps):
    """The commands of the run steps after the checkout."""
    return [step["run"].strip() for step in steps[CheckoutIndex(steps) + 1:] if "run" in step]


class Workflows(unittest.TestCase):
    def CheckThin(self, workflow):
        targets = MakeTargets()
        for command in Commands(OnlyJob(workflow)["steps"]):
            with self.subTest(command=command):
                self.assertNotIn("\n", command, "one command a step")
                words = shlex.split(command)
                if words[0] == "make":
                    for target in words[1:]:
                        self.assertIn(target, targets, "a target of the Makefile")
                else:
                    path = os.path.join(REPO, words[0])
                    self.assertTrue(os.path.isfile(path) and os.access(path, os.X_OK),
                                    words[0] + " is an executable script of the repository")

    def CheckContainerCheckout(self, job):
        """A bare debian:bookworm: git comes before the checkout, whose whole
        history (the commit's time stamps the files) is fetched."""
        self.assertEqual(job["container"], "debian:bookworm")
        steps = job["steps"]
        checkout = CheckoutIndex(steps)
        self.assertRegex(steps[checkout]["uses"], r"@v\d+\.\d+\.\d+$", "pinned to a release")
        self.assertEqual(steps[checkout].get("with", {}).get("fetch-depth"), 0)
        before = " ".join(step.get("run", "") for step in steps[:checkout])
        self.assertRegex(before, r"apt-get install .*\bgit\b")
        self.assertIn("safe.directory", before, "git may read the runner's checkout")

    def test_ci_runs_the_tests_on_every_push_in_a_bare_debian(self):
        ci = Load("ci.yml")
        self.assertIn(ci["on"], ("push", ["push"], {"push": None}), "every push, no filter")
        job = OnlyJob(ci)
        self.CheckContainerCheckout(job)
        self.assertEqual(Commands(job["steps"]), ["tools/install_deps.sh test", ".ci/run"])
        self.assertLessEqual(job["timeout-minutes"], 90)
        self.CheckThin(ci)

    def test_release_on_a_version_tag(self):
        release = Load("release.yml")
        patterns = release["on"]["push"]["tags"]
        for tag, matches in [("v1.0.0", True), ("v12.3.45", True), ("1.0.0", False), ("latest", False)]:
            self.assertEqual(any(fnmatch.fnmatchcase(tag, p) for p in patterns), matches, tag)
        self.assertNotIn("branches", release["on"]["push"])
        job = OnlyJob(release)
        self.CheckContainerCheckout(job)
        # The tag is checked before anything is built; the release files
        # only after every test passed.
        self.assertEqual(Commands(job["steps"]), [
            'tools/check_release_tag.sh "$GITHUB_REF_NAME"', "tools/install_deps.sh test", "make test",
            "make dist"])
        upload = job["steps"][-1]
        self.assertRegex(upload["uses"], r"^softprops/action-gh-release@v\d+\.\d+\.\d+$", "pinned to a release")
        self.assertEqual(upload["with"]["files"], "dist/*")
        self.assertEqual(release["permissions"], {"contents": "write"})
        self.CheckThin(release)


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False).result.wasSuccessful() else 1)
