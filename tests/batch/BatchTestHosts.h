#pragma once
// What the batch run tests build their runs from: a scripted host that lets
// a test act after each label (cancel, stop, change the input), and the
// small label design most of them print.

#include "HeadlessBatchHost.h"
#include "SymbologyTable.h"

#include <functional>

namespace bctest {

// A headless host that calls `afterLabel` with the count of labels so far,
// right after each label has been shown.
class HookHost : public bc::HeadlessBatchHost {
public:
    using HeadlessBatchHost::HeadlessBatchHost;
    std::function<void(int labels)> afterLabel;
    int labels = 0;
    void reflect(const bc::LabelOutcome& outcome, const bc::LabelSettings& settings) override
    {
        HeadlessBatchHost::reflect(outcome, settings);
        ++labels;
        if (afterLabel)
            afterLabel(labels);
    }
};

// A 300 x 150 label with 12-point texts: quick to compose, large enough to scan.
inline bc::LabelSettings smallDesign(int codeIndex = bc::kCode128)
{
    bc::LabelSettings d;
    d.cb_codetype = codeIndex;
    d.edt_w = QStringLiteral("300");
    d.edt_h = QStringLiteral("150");
    d.cb_size = QStringLiteral("12");
    d.cb_size1 = QStringLiteral("12");
    return d;
}

} // namespace bctest
