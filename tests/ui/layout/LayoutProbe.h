#pragma once

#include <vector>

#include "ui/control/Container.h"
#include "ui/control/Control.h"

namespace layouttest {

using namespace SkinUI;

// A control that can answer a measure of its own, be a tab stop and tell when it is destroyed.
class CProbeUI : public CControlUI
{
public:
    explicit CProbeUI(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~CProbeUI() override
    {
        if (m_destroyed != nullptr)
            *m_destroyed = true;
    }

    SizeUI MeasureSize(SizeUI available) override
    {
        measureCalls.push_back(available);
        return answersMeasure ? measured : CControlUI::MeasureSize(available);
    }
    unsigned GetFlags() const override { return tabStop ? FlagTabStop : 0u; }
    void ProcessEvent(ControlEvent& event) override
    {
        events.push_back(event.kind);
        CControlUI::ProcessEvent(event);
    }

    bool answersMeasure = false;
    SizeUI measured;
    bool tabStop = false;
    std::vector<SizeUI> measureCalls;
    std::vector<int> events;

private:
    bool* m_destroyed;
};

// A plain container that records the events it processes.
class CRecordingContainerUI : public CContainerUI
{
public:
    void ProcessEvent(ControlEvent& event) override
    {
        events.push_back(event.kind);
        CContainerUI::ProcessEvent(event);
    }

    std::vector<int> events;
};

inline ControlEvent MakeEvent(int kind, PointUI point = {})
{
    ControlEvent event;
    event.kind = kind;
    event.mousePoint = point;
    return event;
}

// The search the window manager's hit test runs: the control whose rectangle holds the point.
inline CControlUI* HitProc(CControlUI* control, void* data)
{
    return control->GetRect().Contains(*static_cast<PointUI*>(data)) ? control : nullptr;
}

inline CControlUI* HitTest(CControlUI& root, PointUI point, uint32_t extraFlags = FindTopFirst)
{
    return root.FindControl(HitProc, &point, FindVisible | FindHitTest | extraFlags);
}

} // namespace layouttest
