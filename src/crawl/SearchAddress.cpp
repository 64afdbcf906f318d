#include "crawl/SearchAddress.h"

#include <string>

#include "shell/BuildConstants.h"

namespace tarvolin {

Text SearchAddress(const Text& encodedKeyword) {
    return SiteAddress() +
           Text::FromBytes("/search/index.php?_d=company&_a=company_s_search&f=search&terms=") +
           encodedKeyword;
}

Text ResultPageAddress(const Text& encodedKeyword, int page) {
    return SearchAddress(encodedKeyword) + Text::FromBytes("&p=") + IntToText(page);
}

Text LinkPattern() {
    return Text::FromBytes(R"re(sup-name"><a href="(.*?)")re");
}

namespace {

// One contact block. Missing, it is passed over; with a value that spans a line (which ".*?"
// never reads across) it is passed over whole, so the blocks after it are still read.
std::string ContactBlock(const char* label) {
    return std::string(R"re((?:[\s]*?<ul><li class="mp6">)re") + label +
           R"re(：</li><li class="mp7">(?:(.*?)</li></ul>|[\s\S]*?</li></ul>))?)re";
}

}  // namespace

Text DetailPattern() {
    static const Text pattern = Utf8Text(
        std::string(
            R"re(<div class="mp4"><b>(.*?)</b><br><br><span class="mtext">(.*?)</span><br><br></div>)re") +
        R"re((?:[\s]*?<div class="mp5">)?)re" + ContactBlock("电话") + ContactBlock("手机") +
        ContactBlock("传真") + ContactBlock("邮件") + ContactBlock("地址"));
    return pattern;
}

}  // namespace tarvolin
