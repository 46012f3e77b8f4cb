#pragma once

#include <QLocale>
#include <QString>

// A number written with the decimal separator of the region the test runs in: "1.5" becomes
// "1,5" under LC_ALL=de_DE. The separator is the one the system reports, not the program's own
// reading of it, so a program that shows or reads a fixed "." fails in a comma region.
inline QString inRegion(QString text) {
    return text.replace(u'.', QLocale::system().decimalPoint());
}
