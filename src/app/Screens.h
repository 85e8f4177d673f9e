#pragma once
#include <memory>

class TfrmKivora;

// Every screen of the program, created once in a fixed order and kept for
// the whole run. The main screen comes first: its creation loads the
// settings that all the others read.
class Screens {
public:
    Screens();
    ~Screens();
    void Create();
    // Shows the main screen; its activation places it on the start monitor.
    void Start();

    TfrmKivora* Main() const { return main_.get(); }

private:
    std::unique_ptr<TfrmKivora> main_;
};
