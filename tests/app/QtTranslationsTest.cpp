// Qt's own buttons read Chinese in a Chinese window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

#include "app/QtTranslations.h"

namespace tarvolin {
namespace {

TEST(QtTranslationsTest, StandardButtonsReadChineseUnderAChineseLocale) {
    // LoadQtTranslations reports how many catalogues it installed into the application; at least
    // one is needed, because with none every check below would meet untranslated texts.
    ASSERT_GE(LoadQtTranslations(*QCoreApplication::instance(), QLocale(QStringLiteral("zh_CN"))), 1)
        << "qtbase_zh_CN is missing from Qt's translations folder";
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Only the start of each label is compared, so anything the translation adds after the word,
    // such as a shortcut marker, does not fail the check.
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")))
        << box.button(QMessageBox::No)->text().toStdString();
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    EXPECT_TRUE(buttons.button(QDialogButtonBox::Cancel)->text().startsWith(QStringLiteral("取消")))
        << buttons.button(QDialogButtonBox::Cancel)->text().toStdString();
}

}  // namespace
}  // namespace tarvolin
