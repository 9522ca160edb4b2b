// JSON: an array with one object per machine, the layout's field names in
// file order, each class code followed by its name (schema in README.md).
#include <nlohmann/json.hpp>
#include "report/report.h"

using Json = nlohmann::ordered_json;

static Json RatioValue(const std::optional<double>& ratio)
{
    return ratio ? Json(RoundedRatio(*ratio)) : Json(nullptr);
}

void WriteJson(const Report& report, std::string* out)
{
    Json machines = Json::array();
    for (size_t i = 0; i < report.machines.size(); ++i) {
        const MachineRecord& machine = report.machines[i];
        Json object = Json::object();
        object["file"] = machine.shownPath;
        for (const ResultField& field : kResultFields) {
            switch (field.type) {
            case kDescriptionField: object[field.name] = machine.description; break;
            case kOemNameField: object[field.name] = machine.oemName; break;
            case kModeFlagsField: {
                object[field.name] = SupportedModes(machine);
                Json names = Json::array();
                for (const ModeLine& mode : kModeLines)
                    if (machine.bytes[kVesaModeFlagsFileOffset + mode.flagIndex] != 0) names.push_back(mode.name);
                object["standardVesaModes"] = names;
                break;
            }
            default: {
                int64_t value = FieldNumber(machine, field);
                object[field.name] = value;
                if (field.codeNames != nullptr) {
                    TextRef name = CodeName(field, value);
                    object[std::string(field.name) + "Name"] = name != nullptr ? Json(TextOf(name)) : Json(nullptr);
                }
                if (std::string(field.name) == "vesaVersion")
                    object["vesaVersionText"] = std::to_string(value >> 8) + "." + std::to_string(value & 0xFF);
                break;
            }
            }
        }
        if (report.hasReference) {
            object["cpuScoreRatio"] = RatioValue(report.ratios[i].cpuScore);
            object["diskByteRateRatio"] = RatioValue(report.ratios[i].diskByteRate);
            object["diskBlockRateRatio"] = RatioValue(report.ratios[i].diskBlockRate);
        }
        machines.push_back(std::move(object));
    }
    // Every text is valid UTF-8 by construction, so the dump meets no byte it cannot write.
    *out += machines.dump(2);
    *out += '\n';
}
