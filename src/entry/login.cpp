/*
 * Reads the host's name=value login lines into the process-wide login context. LoadLoginContext
 * asks LoginValue for each field name in turn, and LoginValue scans the list from the start, so
 * the first matching line wins and a missing name writes an empty string over the stored value.
 */
#include "login.h"

#include "gateway/context.h"

namespace entry {

QString LoginValue(const QStringList& list, const QString& name) {
    for (const QString& line : list) {
        // Only the first "=" splits the line, so a value may itself hold "=": "Password=a=b" gives
        // "a=b".
        const qsizetype eq = line.indexOf(u'=');
        // A line without "=" is skipped and the search goes on.
        if (eq < 0) continue;
        if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return {};
}

void LoadLoginContext(const QStringList* list) {
    // A null list keeps the context left by the previous call.
    if (!list) return;
    const QStringList& l = *list;
    TGloble::LoginContext& c = TGloble::login();
    auto v = [&](const char* name) { return LoginValue(l, QString::fromLatin1(name)); };
    c.BureauId = v("BureauId");
    c.siteid = v("siteid");
    c.StaffId = v("StaffId");
    c.deptid = v("deptid");
    c.provinceid = v("provinceid");
    c.cityid = v("cityid");
    c.countyid = v("countyid");
    c.townid = v("townid");
    c.hamletid = v("hamletid");
    c.BureauName = v("BureauName");
    c.SiteName = v("SiteName");
    c.StaffName = v("StaffName");
    c.RoleId = v("RoleId");
    c.RoleName = v("RoleName");
    c.Password = v("Password");
    c.loginlevel = v("loginlevel");
    // Looked up again: as names compare ignoring case it reads the same line as SiteName.
    c.sitename = v("sitename");
    c.psiteid = v("psiteid");
    c.psitename = v("psitename");
    c.operateid = v("operateid");
    c.gs_PBranch_Cur = v("gs_PBranch_Cur");
    c.gs_PBranchName_Cur = v("gs_PBranchName_Cur");
    c.gs_PSite_Cur = v("gs_PSite_Cur");
    c.gs_PSiteName_Cur = v("gs_PSiteName_Cur");
    c.KrelHandle = v("KrelHandle");
    c.gs_Serverusername = v("gs_Serverusername");
    c.gs_Serverpassword = v("gs_Serverpassword");
}

}  // namespace entry
