// The process-wide values every screen reads: the operator's login context (from the
// host's list) and the service addresses (from Config.ini). Filled before each screen is
// created; unguarded, used on the user-interface thread only.
#pragma once

#include <QString>

namespace TGloble {

struct LoginContext {
    QString BureauId, siteid, StaffId, deptid, provinceid, cityid, countyid, townid, hamletid;
    QString BureauName, SiteName, StaffName, RoleId, RoleName, Password, loginlevel;
    QString sitename, psiteid, psitename, operateid;
    QString gs_PBranch_Cur, gs_PBranchName_Cur, gs_PSite_Cur, gs_PSiteName_Cur;
    QString KrelHandle, gs_Serverusername, gs_Serverpassword;
};

// Listener addresses, without the leading "//".
struct ServiceAddresses {
    QString PUBAddr, TWMAddr, TSMAddr, TPMAddr, TBMAddr, TNAAddr, TCMAddr, TRMAddr, TRAAddr, TSAAddr,
        TIQAddr, TMCAddr;
};

// Further values of the configuration file.
struct ConfigValues {
    QString oldSiteID, oldStaffID, AVIDIR, HELPDIR, operatename, machineid;
    QString PdfDir;  // [PRINT] PdfDir: print to PDF files in this directory instead of a printer
};

LoginContext& login();
ServiceAddresses& addresses();
ConfigValues& config();

}  // namespace TGloble
