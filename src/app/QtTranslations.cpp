/*
 * Installs Qt's own qtbase translations, Chinese always and the given locale as well where it
 * differs, and reports how many were installed.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tarvolin {

int LoadQtTranslations(QCoreApplication& application, const QLocale& locale) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The locale's own first: translators installed later are asked first, so it comes last.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    std::vector<QLocale> wanted = {chinese};
    // An English locale needs no file, and a zh_CN locale is not loaded a second time.
    if (locale.language() != QLocale::English && locale.name() != chinese.name()) wanted.push_back(locale);
    int loaded = 0;
    for (const QLocale& one : wanted) {
        // Parented to the application so installed translators live as long as it does; one that
        // fails to load or install is deleted at once.
        auto* translator = new QTranslator(&application);
        if (translator->load(one, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            ++loaded;
        } else {
            delete translator;
        }
    }
    // Between zero and two: only files both found and installed are counted.
    return loaded;
}

}  // namespace tarvolin
