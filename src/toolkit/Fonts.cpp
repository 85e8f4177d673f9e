/*
 * Makes Qt try the listed Korean families, in order, whenever text asks for one of the listed
 * stored face names, and builds dialog fonts whose point size is raised to at least one.
 */
#include "toolkit/Fonts.h"

#include <QStringList>

namespace toolkit {

void InstallFontSubstitutions()
{
    const QStringList korean { QStringLiteral("NanumGothic"), QStringLiteral("Noto Sans CJK KR"),
                               QStringLiteral("NanumBarunGothic"), QStringLiteral("DejaVu Sans") };
    for (const char* name : { "다음_Regular", "Daum_Regular", "Tahoma", "Arial", "굴림", "Gulim", "돋움", "Dotum",
                              "맑은 고딕", "Malgun Gothic", "MS Sans Serif" })
        QFont::insertSubstitutions(QString::fromUtf8(name), korean);
}

QFont DialogFont(const QString& face, int pointSize, bool bold)
{
    QFont f(face);
    f.setPointSize(qMax(1, pointSize));
    f.setBold(bold);
    return f;
}

} // namespace toolkit
