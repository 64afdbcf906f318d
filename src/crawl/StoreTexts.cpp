/*
 * Builds the messages shown about the harvest store. Each one joins fixed sentences with a UTF-8
 * reason, path, time or count, and breaks lines with \r\n.
 */
#include "crawl/StoreTexts.h"

#include "text/Text.h"

namespace tarvolin {

Text RowsNotSavedText(const std::string& reason) {
    return "本次搜索的数据无法保存到数据库（"_t + Utf8Text(reason) +
           "）。\r\n数据仍会显示在列表里，请及时导出，以免丢失！"_t;
}

Text RunEndNotSavedText(const std::string& reason) {
    return "本次搜索的结束无法记录到数据库（"_t + Utf8Text(reason) + "）。\r\n它会被当作意外中断的搜索。"_t;
}

Text StoreUnreadableText(const std::string& reason) {
    return "无法读取数据库："_t + Utf8Text(reason);
}

namespace {

// Ok gives an empty text, which lets StoreOpeningText tell whether there is a sentence to put the
// warning after.
Text OpeningKindText(const StoreOpening& opening) {
    switch (opening.kind) {
        case StoreOpening::Ok:
            return {};
        case StoreOpening::MovedAside:
            return "数据库文件已损坏，已把它移到：\r\n"_t + Utf8Text(opening.detail) +
                   "\r\n并新建了一个数据库。原文件没有删除。"_t;
        case StoreOpening::ReadOnlyNewer:
            return "数据库是由更新版本的程序写入的，本程序只能读取它：\r\n"_t + Utf8Text(opening.detail) +
                   "\r\n这次搜索到的数据不会保存到数据库，请及时导出！"_t;
        case StoreOpening::Failed:
            return "无法打开数据库（"_t + Utf8Text(opening.detail) +
                   "）。\r\n这次搜索到的数据不会保存到数据库，请及时导出！"_t;
    }
    // Reached only when kind holds a value outside the four cases; then nothing is said about the
    // kind.
    return {};
}

}  // namespace

Text StoreOpeningText(const StoreOpening& opening) {
    Text text = OpeningKindText(opening);
    // A warning with no kind sentence comes out alone. With one, it goes on a new line after it,
    // so Failed plus a warning gives three lines.
    if (opening.warning.empty()) return text;
    if (!text.empty()) text += "\r\n"_t;
    return text + "注意："_t + Utf8Text(opening.warning);
}

Text RecoveryQuestion(const Text& keyword, long long rows, const std::string& started) {
    return "上次关于 "_t + keyword + " 的搜索（开始于 "_t + Utf8Text(started) +
           "）意外中断了，数据库里保存着它的 "_t + IntToText(rows) +
           " 条数据。\r\n要把这些数据放回列表吗？"_t;
}

Text RecoveryQuestion(const std::vector<RecoveryLine>& runs) {
    Text text = "有 "_t + IntToText(static_cast<long long>(runs.size())) +
                " 次搜索意外中断了，数据库里保存着它们的数据：\r\n"_t;
    // Each run gets one line: start time, keyword and row count, separated by two spaces, in the
    // order the vector holds them.
    for (const RecoveryLine& run : runs)
        text =
            text + Utf8Text(run.started) + "  "_t + run.keyword + "  "_t + IntToText(run.rows) + " 条\r\n"_t;
    return text + "要把这些数据按顺序放回列表吗？\r\n每次搜索的详情见“历史记录…”（也在列表的右键菜单里）。"_t;
}

Text RecoveryTitle() {
    return "恢复数据"_t;
}

}  // namespace tarvolin
