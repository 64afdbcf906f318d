#pragma once

#include <QLocale>

class QCoreApplication;

namespace tarvolin {

// Loads Qt's own translations (standard buttons, the file dialog) for the locale from Qt's
// translations folder: qtbase_zh_CN for a Chinese window, and the locale's own where Qt has one.
// The window's own texts are Chinese whatever the locale, so Chinese is the fallback. How many
// translation files were installed.
int LoadQtTranslations(QCoreApplication& application, const QLocale& locale = QLocale());

}  // namespace tarvolin
