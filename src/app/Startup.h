#pragma once
#include <functional>

class TfrmKivora;

// The whole start of the program, shared by main() and the start-up
// benchmark: single instance, application object, screens, event loop.
struct StartupHooks {
    // Called once, when the main screen has been painted for the first time.
    std::function<void(TfrmKivora&)> firstPainted;
};

int RunApplication(int argc, char** argv, const StartupHooks& hooks = {});
