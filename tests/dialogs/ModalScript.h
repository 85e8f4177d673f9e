#pragma once
// Drives a form shown with ShowModal(): the steps run inside its modal loop
// at the given times, and a watchdog closes a form that never closes itself.
#include "toolkit/Form.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

struct ModalRun {
    qint64 elapsedMs = 0; // from ShowModal() to its return
    bool timedOut = false;
};

struct ModalStep {
    int atMs;
    std::function<void()> action;
};

inline ModalRun RunModal(toolkit::Form& form, std::vector<ModalStep> steps, int watchdogMs = 8000)
{
    ModalRun run;
    QObject context;
    for (auto& step : steps)
        QTimer::singleShot(step.atMs, &context, std::move(step.action));
    QTimer::singleShot(watchdogMs, &context, [&] {
        run.timedOut = true;
        form.Close();
    });
    QElapsedTimer clock;
    clock.start();
    form.ShowModal();
    run.elapsedMs = clock.elapsed();
    return run;
}

// Presses the keys one after another as soon as the modal loop runs.
inline ModalRun RunModalKeys(toolkit::Form& form, std::vector<int> keys)
{
    return RunModal(form, { { 0, [&form, keys] {
                                 for (const int key : keys)
                                     form.PressKey(key);
                             } } });
}

// Hides the form and makes it fully transparent, as callers do before showing.
inline void PrepareToShow(toolkit::Form& form)
{
    form.hide();
    form.SetAlphaBlend(0);
}
