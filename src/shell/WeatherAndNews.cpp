// Main menu row "날씨와 뉴스": the weather-and-news screen on the info monitor.
#include "shell/MainScreen.h"

#include "info/InformationScreen.h"
#include "platform/Connection.h"

void TfrmKivora::WeatherAndNewsCommand()
{
    // Asked now, not at start: the screen is all network.
    if (!IsConnected()) {
        ShowTouchMessage(QString::fromUtf8("인터넷에 연결하지 않아 내용을 표시하지 못할 수도 있습니다."));
        return;
    }
    ShowInformationScreen();
}
