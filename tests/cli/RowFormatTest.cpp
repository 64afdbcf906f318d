// Rows as lines: fields that hold the separators, quotes or line breaks keep their columns.
#include <gtest/gtest.h>

#include "cli/RowFormat.h"

namespace tarvolin::cli {
namespace {

// One row's seven fields and the exact line expected in each format, newline included.
struct Case {
    RowFields fields;
    std::string csv;
    std::string tsv;
    std::string jsonl;
};

TEST(RowFormatTest, EveryFormatKeepsSevenColumns) {
    const std::vector<Case> cases = {
        {{"=1+1", "\"q", "+86 571", "-x", "\x1b[2J", "@", "-"},
         "'=1+1,\"\"\"q\",+86 571,'-x,\xEF\xBF\xBD[2J,'@,-\n",
         "'=1+1\t\"\"\"q\"\t+86 571\t'-x\t\xEF\xBF\xBD[2J\t'@\t-\n",
         R"({"company":"=1+1","contact":"\"q","telephone":"+86 571","mobile":"-x","fax":"\u001b[2J","email":"@","address":"-"})"
         "\n"},
        {{"公司", "", "", "", "", "", ""},
         "公司,,,,,,\n",
         "公司\t\t\t\t\t\t\n",
         R"({"company":"公司","contact":"","telephone":"","mobile":"","fax":"","email":"","address":""})"
         "\n"},
        {{"a,b", "say \"hi\"", "1\n2", "x\ty", "back\\slash", "\x01", "end"},
         "\"a,b\",\"say \"\"hi\"\"\",\"1\n2\",x\xEF\xBF\xBDy,back\\slash,\xEF\xBF\xBD,end\n",
         "a,b\tsay \"hi\"\t1 2\tx y\tback\\slash\t\xEF\xBF\xBD\tend\n",
         R"({"company":"a,b","contact":"say \"hi\"","telephone":"1\u000a2","mobile":"x\u0009y","fax":"back\\slash","email":"\u0001","address":"end"})"
         "\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RowLine(RowFormat::Csv, c.fields), c.csv);
        EXPECT_EQ(RowLine(RowFormat::Tsv, c.fields), c.tsv);
        EXPECT_EQ(RowLine(RowFormat::Jsonl, c.fields), c.jsonl);
    }
    // The csv header names the seven columns in field order; jsonl has no header, since each
    // object carries its keys.
    EXPECT_EQ(HeaderLine(RowFormat::Csv), "公司名,联系人,电话,手机,传真,邮件,地址\n");
    EXPECT_EQ(HeaderLine(RowFormat::Jsonl), "");
}

}  // namespace
}  // namespace tarvolin::cli
