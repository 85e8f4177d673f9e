#include "app/Screens.h"

#include "shell/MainScreen.h"

Screens::Screens() = default;
Screens::~Screens() = default;

void Screens::Create()
{
    main_ = std::make_unique<TfrmKivora>();
}

void Screens::Start()
{
    // The first activation places the window before anything is painted.
    main_->FormActivate();
    main_->activateWindow();
}
