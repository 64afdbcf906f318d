/*
 * Holds the exports' fixed texts as function-local statics, built on first use and handed out by
 * reference.
 */
#include "export/ExportTexts.h"

#include <string>

namespace tarvolin::export_texts {

const std::array<Text, kColumns>& AllColumnHeaders() {
    // The order matters: header i is written to column i + 1, A to G, by the batch export.
    static const std::array<Text, kColumns> headers = {"公司名"_t, "联系人"_t, "电话"_t, "手机"_t,
                                                       "传真"_t,   "邮件"_t,   "地址"_t};
    return headers;
}

const Text& SuccessState() {
    static const Text text = "状态：成功！！"_t;
    return text;
}

const Text& FailureState() {
    static const Text text = "状态：失败！！"_t;
    return text;
}

const Text& SuccessMessage() {
    static const Text text = "数据导出成功！！"_t;
    return text;
}

const Text& FailureMessage() {
    static const Text text = "数据导出失败！！"_t;
    return text;
}

const Text& Seconds() {
    static const Text text = "秒"_t;
    return text;
}

Text CutCellsNote(long long cells) {
    return "（"_t + Utf8Text(std::to_string(cells)) + " 个单元格超过 32767 个字符，已截断）"_t;
}

// Shows only an OK button; BatchExport shows it when the list has no rows and the export is not
// the run's last.
MessageBoxSpec NothingToExportBox() {
    MessageBoxSpec box;
    box.text = "还没进行操作，不能导出！"_t;
    box.title = "信息："_t;
    box.buttons = BoxButtons::Ok;
    return box;
}

}  // namespace tarvolin::export_texts
