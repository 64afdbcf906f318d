/*
 * Builds the texts for runs that end short: UTF-8 reason strings kept with the run, and Text for
 * the boxes shown.
 */
#include "crawl/RunEndTexts.h"

namespace tarvolin {

std::string FailedPagesReason(int failedPages) {
    return std::to_string(failedPages) + " 个页面获取失败";
}

Text FailedPagesLine(int failedPages, RunId run) {
    std::string line = "其中 " + std::to_string(failedPages) + " 个页面获取失败，没有采集到；网站恢复后，";
    // Run 0 has no stored record, so the user is told to search again rather than to continue it.
    line += run != 0 ? "可在“历史记录”中选中这次搜索（编号 " + std::to_string(run) + "）按“继续”重新获取。"
                     : "请重新搜索。";
    return Utf8Text(line);
}

std::string LayoutChangedReason() {
    return "网站的公司页面已改版，程序读不出公司资料";
}

Text LayoutChangedText() {
    return Utf8Text("网站的公司页面已改版，程序读不出其中的公司资料，搜索已停止。请留意程序的新版本。");
}

std::string SiteUnreachableReason(const std::string& failure) {
    return "无法获取搜索结果页：" + failure;
}

Text SiteUnreachableText(const std::string& failure) {
    return Utf8Text("无法获取搜索结果页，搜索没有进行。\n" + failure);
}

}  // namespace tarvolin
