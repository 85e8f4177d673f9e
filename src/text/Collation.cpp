#include "text/Collation.h"

namespace text {

QCollator KoreanCollator()
{
    QCollator collator(QLocale(QLocale::Korean, QLocale::SouthKorea));
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return collator;
}

} // namespace text
