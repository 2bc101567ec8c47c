// The login context from the host's list of name=value lines.
#include "entry/login.h"
#include "gateway/context.h"

#include <gtest/gtest.h>

using TGloble::login;

namespace {

// One parsed case: a label for test listings, the host's lines, and the four fields expected
// afterwards. In every row sitename expects the same value as siteName, because the first line
// naming either spelling, case ignored, fills both.
struct LoginCase {
    const char* what;
    QStringList lines;
    QString staffId, siteName, sitename, password;
};

// How a case is named in test listings.
[[maybe_unused]] void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.what; }

class LoginContextTest : public ::testing::TestWithParam<LoginCase> {};

TEST_P(LoginContextTest, LooksUpEachName) {
    const LoginCase& c = GetParam();
    // Starting from "earlier" means a row that expects an empty field proves that a name missing
    // from the list is cleared, not left at its old value.
    login().StaffId = login().SiteName = login().sitename = login().Password = QStringLiteral("earlier");
    entry::LoadLoginContext(&c.lines);
    EXPECT_EQ(login().StaffId, c.staffId);
    EXPECT_EQ(login().SiteName, c.siteName);
    EXPECT_EQ(login().sitename, c.sitename);
    EXPECT_EQ(login().Password, c.password);
}

// Names compare after trimming and with case ignored, while values stay as typed. For example, "
// StaffId =42" gives "42", "StaffId= 42 " gives " 42 ", and "Password=a=b=" splits at the first
// equals sign only, giving "a=b=".
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginContextTest,
    ::testing::Values(
        LoginCase{"exact", {"StaffId=010001", "SiteName=中心营业厅"}, "010001", "中心营业厅", "中心营业厅", ""},
        LoginCase{"case ignored", {"STAFFID=7", "sitename=人民路"}, "7", "人民路", "人民路", ""},
        LoginCase{"first line wins", {"StaffId=1", "staffid=2", "StaffId=3"}, "1", "", "", ""},
        LoginCase{"SiteName before sitename", {"SiteName=甲", "sitename=乙"}, "", "甲", "甲", ""},
        LoginCase{"sitename before SiteName", {"sitename=乙", "SiteName=甲"}, "", "乙", "乙", ""},
        LoginCase{"missing name empties", {"cityid=01"}, "", "", "", ""},
        LoginCase{"blanks around the name", {"  StaffId =42"}, "42", "", "", ""},
        LoginCase{"values as typed", {"StaffId= 42 ", "Password=  pa ss  "}, " 42 ", "", "", "  pa ss  "},
        LoginCase{"a blank value", {"Password= "}, "", "", "", " "},
        LoginCase{"name is not a prefix", {"StaffIdX=9", "Staff=8"}, "", "", "", ""},
        LoginCase{"value keeps later equals signs", {"Password=a=b="}, "", "", "", "a=b="},
        LoginCase{"lines without a name", {"", "=5", "just text"}, "", "", "", ""}),
    [](const auto& info) {
        std::string n;
        // Parameter names in test listings may hold only letters, digits and underscores, so every
        // other character becomes an underscore: "first line wins" is listed as first_line_wins.
        for (char ch : std::string(info.param.what)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST(LoginContext, EveryNameOfTheTable) {
    const QStringList lines = {
        "BureauId=0101", "siteid=01000011", "StaffId=010001", "deptid=D01", "provinceid=37", "cityid=01",
        "countyid=C1", "townid=T1", "hamletid=H1", "BureauName=市区局", "SiteName=中心营业厅", "StaffName=王晓梅",
        "RoleId=01", "RoleName=营业员", "Password=pw", "loginlevel=1", "psiteid=01000001", "psitename=市区分公司",
        "operateid=OP", "gs_PBranch_Cur=01000001", "gs_PBranchName_Cur=市区分公司", "gs_PSite_Cur=01000011",
        "gs_PSiteName_Cur=中心营业厅", "KrelHandle=12345", "gs_Serverusername=ftp", "gs_Serverpassword=secret"};
    entry::LoadLoginContext(&lines);
    const TGloble::LoginContext& l = login();
    const QStringList got = {l.BureauId,  l.siteid,    l.StaffId,    l.deptid,     l.provinceid,    l.cityid,
                             l.countyid,  l.townid,    l.hamletid,   l.BureauName, l.SiteName,      l.StaffName,
                             l.RoleId,    l.RoleName,  l.Password,   l.loginlevel, l.psiteid,       l.psitename,
                             l.operateid, l.gs_PBranch_Cur, l.gs_PBranchName_Cur, l.gs_PSite_Cur,
                             l.gs_PSiteName_Cur, l.KrelHandle, l.gs_Serverusername, l.gs_Serverpassword};
    QStringList want;
    // section(u'=', 1) keeps everything after the first equals sign, so each expected value sits
    // at the same position as the matching field gathered into got.
    for (const QString& line : lines) want << line.section(u'=', 1);
    EXPECT_EQ(got, want);
    EXPECT_EQ(l.sitename, "中心营业厅");
}

TEST(LoginContext, NoListKeepsTheValues) {
    const QStringList first = {"StaffId=010001", "cityid=03"};
    entry::LoadLoginContext(&first);
    // A null list leaves every field as the first call set it.
    entry::LoadLoginContext(nullptr);
    EXPECT_EQ(login().StaffId, "010001");
    EXPECT_EQ(login().cityid, "03");
    const QStringList empty;
    // An empty list is not the same as none: every name is missing from it, so each field is
    // emptied.
    entry::LoadLoginContext(&empty);
    EXPECT_EQ(login().StaffId, "");
    EXPECT_EQ(login().cityid, "");
}

}  // namespace
