// The settings screen's controls and where they sit.
#include "config/Config.h"

#include "config/MakerLinks.h"
#include "config/ScaledLayout.h"
#include "config/ScreenScale.h"
#include "toolkit/ImageBox.h"
#include "toolkit/Shape.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Turns a UTF-8 literal into a QString; every Korean caption and item below goes through it.
QString U(const char* text) { return QString::fromUtf8(text); }

// Places the caption 4 pixels below the row's top, so its text sits level with the 24-pixel fields
// built at the same y, then sizes it to its text.
QLabel* Label(QWidget* parent, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->move(x, y + 4);
    label->adjustSize();
    config::SizeToText(*label);
    return label;
}

QLabel* Label(QWidget* parent, const char* text, int x, int y) { return Label(parent, U(text), x, y); }

// Items are added in order, so item index i is the i-th literal; the 24-pixel height is shared
// with Edit and Dots so that a row's controls line up.
QComboBox* Combo(QWidget* parent, std::initializer_list<const char*> items, int x, int y, int width)
{
    auto* box = new QComboBox(parent);
    for (const char* item : items)
        box->addItem(U(item));
    box->setGeometry(x, y, width, 24);
    return box;
}

// Two items: index 0 is the first monitor, index 1 the second. The start, video, photo and
// information placements all use this list.
QComboBox* MonitorCombo(QWidget* parent, int x, int y)
{
    return Combo(parent, { "1번 모니터", "2번 모니터" }, x, y, 130);
}

QCheckBox* Check(QWidget* parent, const char* text, int x, int y)
{
    auto* box = new QCheckBox(U(text), parent);
    box->move(x, y);
    box->adjustSize();
    config::SizeToText(*box);
    return box;
}

// 32767 is QLineEdit's own default limit, so a caller that passes no limit adds none of its own.
QLineEdit* Edit(QWidget* parent, int x, int y, int width, int maxLength = 32767)
{
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(x, y, width, 24);
    edit->setMaxLength(maxLength);
    return edit;
}

// Qt::TabFocus keeps a mouse click on the button from taking the focus away; the remote path still
// reaches it, because that path sets the focus directly.
QPushButton* Dots(QWidget* parent, int x, int y)
{
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setGeometry(x, y, 30, 24);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Drawn 2 pixels lower and 20 high, so the swatch is centred in the 24-pixel row.
toolkit::TShape* ColorShape(QWidget* parent, int x, int y)
{
    auto* shape = new toolkit::TShape(toolkit::TShape::Kind::Rectangle, parent);
    shape->setGeometry(x, y + 2, 44, 20);
    return shape;
}

// The box keeps its value within min..max, so a value set from elsewhere is clamped to this range.
QSpinBox* UpDown(QWidget* parent, int x, int y, int min, int max, int step)
{
    auto* box = new QSpinBox(parent);
    box->setGeometry(x, y, 80, 24);
    box->setRange(min, max);
    box->setSingleStep(step);
    return box;
}

// A 32×32 picture with a hand cursor and a tooltip; nothing here connects its click.
toolkit::TImageBox* LinkPicture(QWidget* parent, const char* artwork, const char* tip, int x, int y)
{
    auto* img = new toolkit::TImageBox(parent);
    img->SetArtwork(QString::fromLatin1(artwork), QSize(32, 32));
    img->setGeometry(x, y, 32, 32);
    img->SetHandCursor(true);
    img->setToolTip(U(tip));
    return img;
}

// The length limit shared by the three media folder fields and the music tab's background folder
// field.
constexpr int kFolderFieldMax = 250;

} // namespace

// The five tabs are added in a fixed order, and FocusStops picks its list by tab index, so a
// change in the order here must be made there too.
void TfrmConfig::BuildControls()
{
    // An ordinary dialog: a title bar without buttons, fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(U("나리온 ::: 설정"));
    // All coordinates in this file are design pixels inside this 794×548 frame; the Save and
    // Cancel positions are worked out from its right edge.
    setFixedSize(794, 548);
    QFont text(U("맑은 고딕"));
    text.setPixelSize(config::SmallestDesignTextPx);
    setFont(text);
    QPalette pal = palette();
    // Disabled fields look like the buttons, so the user sees at once what
    // cannot be changed.
    pal.setColor(QPalette::Disabled, QPalette::Base, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);

    BuildHeaderAndLeftPane();

    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(264, 84, 518, 412);
    PageControl1->addTab(BuildBasicTab(), U("기본"));
    PageControl1->addTab(BuildVideoTab(), U("비디오"));
    PageControl1->addTab(BuildMusicTab(), U("음악"));
    PageControl1->addTab(BuildPhotoTab(), U("사진"));
    PageControl1->addTab(BuildInfoTab(), U("뉴스와 날씨"));

    sbtnSave = new QPushButton(U("저장"), this);
    // Right-aligned with a 12-pixel margin and 8 pixels between the buttons: Save at 794 − 12 −
    // 100 − 8 − 100 = 574, Cancel at 682.
    sbtnSave->setGeometry(794 - 12 - 100 - 8 - 100, 506, 100, 32);
    sbtnCancel = new QPushButton(U("취소"), this);
    sbtnCancel->setGeometry(794 - 12 - 100, 506, 100, 32);
}

void TfrmConfig::BuildHeaderAndLeftPane()
{
    auto* header = new QWidget(this);
    header->setGeometry(0, 0, 794, 72);
    // The band fills its own background so its colour shows; WindowText set to white keeps the
    // labels placed on it readable.
    header->setAutoFillBackground(true);
    QPalette band = header->palette();
    band.setColor(QPalette::Window, QColor(0x1E, 0x29, 0x3B));
    band.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(band);

    imgLogo = new toolkit::TImageBox(header);
    imgLogo->SetArtwork(QStringLiteral(":/main/logo.svg"), QSize(128, 60));
    imgLogo->SetFit({ .stretch = true, .proportional = true, .center = true });
    imgLogo->setGeometry(12, 6, 128, 60);

    lbSlogan = new QLabel(QStringLiteral("Comfortable Media Center for Livingroom"), header);
    QFont slogan = font();
    slogan.setPixelSize(19);
    slogan.setBold(true);
    lbSlogan->setFont(slogan);
    lbSlogan->move(156, 12);
    lbSlogan->adjustSize();
    config::SizeToText(*lbSlogan);
    // Created empty; its text is not set in this file.
    lbVersion = new QLabel(header);
    lbVersion->setGeometry(156, 42, 200, 20);

    // Three 32-pixel pictures from the right edge, 8 pixels apart: x = 670, 710 and 750, so the
    // last one ends at 782, 12 pixels from the edge.
    imgHomepage = LinkPicture(header, ":/config/homepage.svg", "홈페이지", 794 - 12 - 32 * 3 - 16, 20);
    imgBlog = LinkPicture(header, ":/config/blog.svg", "블로그", 794 - 12 - 32 * 2 - 8, 20);
    imgFacebook = LinkPicture(header, ":/config/social.svg", "페이스북", 794 - 12 - 32, 20);

    lbDescription = new QLabel(U("TV에 연결한 PC를 소파에서 리모콘으로 쓰는 미디어 센터"), this);
    lbDescription->setWordWrap(true);
    lbDescription->setGeometry(12, 80, 240, 44);

    Label(this, "버전 기록", 12, 128);
    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(12, 152, 240, 136);
    // No selection and no focus: the list is only for reading and stays out of the remote's path.
    ListBox1->setSelectionMode(QAbstractItemView::NoSelection);
    ListBox1->setFocusPolicy(Qt::NoFocus);
    // Item views take the platform's own list font unless given the window's.
    ListBox1->setFont(font());
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const char* line : { "V1.0.1.29  설정 화면에서 글꼴 고르기", "V1.0.1.20  날씨와 뉴스 화면",
                              "V1.0.1.12  사진 슬라이드 효과 176가지", "V1.0.1.5  인터넷 라디오",
                              "V1.0.0.30  앨범 이미지와 반사 효과", "V1.0.0.1  처음 공개" })
        ListBox1->addItem(U(line));

    Label(this, "리모콘과 키보드", 12, 294);
    ListView1 = new QTreeWidget(this);
    ListView1->setGeometry(12, 318, 240, 178);
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({ U("기능"), U("키보드/리모콘") });
    // Flat, unselectable, unfocusable and with both columns stretched over the width, so the key
    // table reads as a fixed two-column sheet.
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::NoSelection);
    ListView1->setFocusPolicy(Qt::NoFocus);
    ListView1->setFont(font());
    ListView1->header()->setSectionResizeMode(QHeaderView::Stretch);
    const char* const keys[][2] = { { "선택", "ENTER" },           { "폴더 이동", "화살표" },
                                    { "취소/나가기", "ESC" },       { "추가 기능", "F5, 5" },
                                    { "소리 크기", "위/아래 화살표" }, { "곡 이동", "왼쪽/오른쪽 화살표" },
                                    { "노래 반복 모드", "F3, 3" } };
    for (const auto& row : keys)
        new QTreeWidgetItem(ListView1, { U(row[0]), U(row[1]) });

    auto* credit = new QLabel(U("ⓒ 2011 나리온 만든 사람들"), this);
    credit->setGeometry(12, 512, 300, 20);
    // The placeholder-text role gives a muted colour without hard-coding one.
    credit->setForegroundRole(QPalette::PlaceholderText);
}

QWidget* TfrmConfig::BuildBasicTab()
{
    // Made without a parent; addTab reparents it to the tab widget.
    auto* tab = new QWidget;
    Label(tab, "언어", 16, 12);
    cbLanguage = Combo(tab, { "한국어", "English", "Portugusês" }, 110, 12, 130);
    // Disabled, so the language cannot be changed here, and FocusStops skips it, so the remote
    // never lands on it.
    cbLanguage->setEnabled(false);

    Label(tab, "시작 모니터", 16, 44);
    cbStartScreen = MonitorCombo(tab, 110, 44);
    // Empty at build time; it sits to the right of the start monitor box.
    lbBasicMonitorInfo = new QLabel(tab);
    lbBasicMonitorInfo->setGeometry(250, 48, 240, 18);

    Label(tab, "글꼴", 16, 76);
    // The family name is capped at 40 characters, while the size field keeps the default limit.
    edFontName = Edit(tab, 110, 76, 220, 40);
    edFontSize = Edit(tab, 336, 76, 50);
    sbtnSelectFont = Dots(tab, 392, 76);

    Label(tab, "메뉴 색", 16, 108);
    shpMenuColor = ColorShape(tab, 110, 108);
    sbtnSelectMenuColor = Dots(tab, 160, 108);
    Label(tab, "글자 색", 250, 108);
    shpFontColor = ColorShape(tab, 310, 108);
    sbtnSelectFontColor = Dots(tab, 360, 108);

    ckbTransparency = Check(tab, "반투명 효과 사용하기", 16, 142);
    ckbShowAddicionalIcons = Check(tab, "보조 아이콘 표시", 250, 142);

    Label(tab, "배경 이미지", 16, 172);
    cbBackgroundImage = Combo(tab, { "원본 이미지 크기", "원본 이미지 비율대로 늘이기", "전체 화면 크기로 늘이기" }, 110, 172, 250);

    // Controls inside the group are placed relative to the group box, not to the tab.
    auto* folders = new QGroupBox(U("미디어 기본 폴더"), tab);
    folders->setGeometry(10, 206, 494, 114);
    Label(folders, "비디오", 10, 24);
    edVideoFolder = Edit(folders, 64, 24, 378, kFolderFieldMax);
    sbtnSelectVideoFolder = Dots(folders, 448, 24);
    Label(folders, "음악", 10, 54);
    edAudioFolder = Edit(folders, 64, 54, 378, kFolderFieldMax);
    sbtnSelectAudioFolder = Dots(folders, 448, 54);
    Label(folders, "사진", 10, 84);
    edPhotoFolder = Edit(folders, 64, 84, 378, kFolderFieldMax);
    sbtnSelectPhotoFolder = Dots(folders, 448, 84);

    ckbStopScreenSaver = Check(tab, "화면 보호기 막기", 16, 330);
    ckbVerifyVersionUpAtStart = Check(tab, "시작할 때 새 버전 확인하기", 250, 330);
    ckbDiscoverServers = Check(tab, "홈 네트워크의 미디어 서버 찾기", 16, 356);
    return tab;
}

QWidget* TfrmConfig::BuildVideoTab()
{
    auto* tab = new QWidget;
    Label(tab, "비디오 화면 표시", 16, 12);
    cbVideoScreen = MonitorCombo(tab, 140, 12);
    return tab;
}

QWidget* TfrmConfig::BuildMusicTab()
{
    auto* tab = new QWidget;
    Label(tab, "듣는 방식", 16, 12);
    cbAudioRepeatMode = Combo(tab, { "이 곡만 반복", "순서대로 전체 반복", "섞어서 전체 반복" }, 140, 12, 200);

    // Made checked with its dependents enabled, so that whichever value the
    // settings hold, filling the screen leaves them matching it.
    ckbShowAlbumArt = Check(tab, "앨범 이미지 보여주기", 16, 54);
    ckbShowAlbumArt->setChecked(true);
    cbTypeAlbumArt = Combo(tab,
        { "배경없이 화면에 꽉차게", "배경없이 원본 이미지 가운데로", "배경과 함께 작게 왼쪽 밑에",
          "배경과 함께 작게 오른쪽 밑에" },
        40, 82, 260);
    ckbReflection = Check(tab, "이미지 반사 효과", 40, 116);
    ckbShowBackgroundPlaying = Check(tab, "곡 마다 폴더 안에 있는 배경 이미지 보여주기", 40, 144);
    // The background folder field is not a focus stop itself; its button counts as one only while
    // this field is enabled (see FocusStops).
    edBackgroundImageFolder = Edit(tab, 60, 172, 396, kFolderFieldMax);
    sbtnSelectBackgroundPlaying = Dots(tab, 462, 172);
    return tab;
}

QWidget* TfrmConfig::BuildPhotoTab()
{
    auto* tab = new QWidget;
    Label(tab, "사진 화면 표시", 16, 12);
    cbPhotoScreen = MonitorCombo(tab, 140, 12);

    Label(tab, "슬라이드 쇼", 16, 54);
    cbPhotoRepeatMode = Combo(tab, { "자동으로 반복하지 않음", "순서대로 반복", "섞어서 반복" }, 140, 54, 200);
    // 5 to 1800 seconds, that is 5 seconds to 30 minutes as the caption says, one second per step.
    edNumSecond = UpDown(tab, 140, 88, 5, 1800, 1);
    Label(tab, "초 마다", 226, 88);
    Label(tab, "(최소 5초 ~ 최대 30분)", 290, 88);

    ckbPhotoSlideEffect = Check(tab, "슬라이드 효과 적용", 16, 130);
    ckbOriginalSizePhoto = Check(tab, "원본 이미지 크기로 보여주기", 16, 158);
    // Checked with original size disabled, for the same reason as album art.
    ckbPhotoSlideEffect->setChecked(true);
    ckbOriginalSizePhoto->setEnabled(false);
    return tab;
}

QWidget* TfrmConfig::BuildInfoTab()
{
    auto* tab = new QWidget;
    Label(tab, "정보 화면 표시", 16, 12);
    cbInfoScreen = MonitorCombo(tab, 140, 12);

    auto* weather = new QGroupBox(U("날씨"), tab);
    weather->setGeometry(10, 50, 494, 168);
    Label(weather, "화면에 표시할 도시 이름 (보기 : 서울) ", 10, 22);
    edCitynameLabel = Edit(weather, 10, 46, 300);
    Label(weather, "찾을 도시 이름을 영문으로 쓰세요 (보기 : seoul)", 10, 76);
    edCitynameEN = Edit(weather, 10, 100, 300, 40);
    // 10 to 60 minutes in steps of 10, so stepping up from 10 visits 10, 20, … 60.
    edReloadTime = UpDown(weather, 10, 134, 10, 60, 10);
    Label(weather, "분마다 정보 새로 고침", 96, 134);

    auto* news = new QGroupBox(U("뉴스"), tab);
    news->setGeometry(10, 228, 494, 84);
    Label(news, U("블로그 RSS 주소 (보기 : ") + QString::fromLatin1(config::ExampleFeedUrl) + U(")"), 10, 22);
    // Capped at 250 characters, the same as the folder fields.
    edNewsURL = Edit(news, 10, 46, 470, 250);
    return tab;
}
