// The back end's own SQL functions that the module's statements call. Each one is a query
// over the front-office tables (see docs/dialect.md for what each returns); the value comes
// back as text, as the functions of the production database return VARCHAR2.
#include "sqlfunctions.h"

#include <string>

namespace server {

namespace {

struct ServerFunction {
    const char* name;
    int args;
    const char* sql;  // ?1, ?2: the arguments; the first column of the first row is the result
};

// Users an order created or changed: its tcm_user rows, its resource change and the user
// recorded on the accepted order.
#define ORDER_USERS                                                                               \
    "(SELECT user_id FROM tcm_user WHERE ework_id = ?1 "                                          \
    " UNION SELECT user_id FROM tbm_reso_change WHERE ework_id = ?1 "                              \
    " UNION SELECT user_id FROM tbm_oper_his WHERE ework_id = ?1 AND user_id IS NOT NULL)"

// Action types that remove a line (removal, removal for arrears, removal with number kept).
#define REMOVAL_ACTIONS "(2, 29, 31)"

constexpr ServerFunction kServerFunctions[] = {
    // Contract (account) id of the order's user.
    {"fungetaccountfromeworkid", 1,
     "SELECT ua.acct_id FROM tcm_user_acct ua WHERE ua.user_id IN " ORDER_USERS
     " ORDER BY ua.state = '1' DESC, ua.acct_id LIMIT 1"},
    // Name of that account; the customer's name when the user has no account.
    {"fungetacctnamefromeworkid", 1,
     "SELECT coalesce("
     " (SELECT a.acct_name FROM tcm_acct a JOIN tcm_user_acct ua ON ua.acct_id = a.acct_id"
     "   WHERE ua.user_id IN " ORDER_USERS " ORDER BY ua.state = '1' DESC, a.acct_id LIMIT 1),"
     " (SELECT c.cust_name FROM tcm_cust c WHERE c.cust_id IN"
     "   (SELECT cust_id FROM tcm_user WHERE ework_id = ?1 UNION SELECT cust_id FROM tbm_oper_his WHERE ework_id = ?1)"
     "   LIMIT 1))"},
    // User class of the order's user: '1' class A (甲), '0' class B (乙).
    {"fungetuserchrttype", 1,
     "SELECT u.user_type FROM tcm_user u WHERE u.user_id IN " ORDER_USERS
     " ORDER BY u.ework_id = ?1 DESC, u.state = '1' DESC LIMIT 1"},
    // The same class by name: '甲' or '乙'.
    {"fungetuserchrt", 1,
     "SELECT CASE u.user_type WHEN '1' THEN '甲' WHEN '0' THEN '乙' END FROM tcm_user u WHERE u.user_id IN "
     ORDER_USERS " ORDER BY u.ework_id = ?1 DESC, u.state = '1' DESC LIMIT 1"},
    // '1' when a terminal (voice-mail set) was handed out with the order, else '0'.
    {"funexistvmailterm", 1,
     "SELECT CASE WHEN EXISTS (SELECT 1 FROM tbm_terminal_reso WHERE ework_id = ?1 AND state = '1')"
     " THEN '1' ELSE '0' END"},
    // Charging rule of the user of a number: '预付费' for prepaid PHS (product 4), else '后付费'.
    {"fungetpaytypefromusernum", 1,
     "SELECT CASE WHEN product_id = 4 THEN '预付费' ELSE '后付费' END FROM tcm_user WHERE num = ?1"
     " ORDER BY state = '1' DESC, ework_id DESC LIMIT 1"},
    // '1' while the number of a contest order is still in service, '0' once it was removed.
    {"funifnotphsgamedelnum", 1,
     "SELECT CASE WHEN EXISTS (SELECT 1 FROM tbm_phs_report WHERE ework_id = ?1 AND del_ework_id IS NOT NULL)"
     " OR EXISTS (SELECT 1 FROM tcm_user cur WHERE cur.user_id IN " ORDER_USERS
     "   AND cur.state = '1' AND cur.action_type_id IN " REMOVAL_ACTIONS ")"
     " THEN '0' ELSE '1' END"},
    // '1' when the number of the order has been removed since, else '0'.
    {"funisdelord", 1,
     "SELECT CASE WHEN EXISTS (SELECT 1 FROM tcm_user cur WHERE cur.user_id IN " ORDER_USERS
     "   AND cur.state = '1' AND cur.action_type_id IN " REMOVAL_ACTIONS ")"
     " THEN '1' ELSE '0' END"},
    // Name of a contest staff member (by staff id / wage number).
    {"fungetgamestaffname", 1, "SELECT staff_name FROM tsm_staff WHERE staff_id = ?1"},
    // Contest class of a staff member: the class of the staff's department, or the department.
    {"fungetgamestaffclass", 1,
     "SELECT coalesce(c.class_name, d.deposit_name) FROM tsm_staff s"
     " LEFT JOIN tcm_deposit d ON d.deposit_id = s.dept_id"
     " LEFT JOIN tcm_deposit_class c ON c.class_id = d.class_id WHERE s.staff_id = ?1"},
    // Collection or refund: by the sign of an amount ...
    {"fungetinoutflag", 1,
     "SELECT CASE WHEN ?1 IS NULL THEN NULL WHEN CAST(?1 AS REAL) < 0 THEN '退费' ELSE '收费' END"},
    // ... or by the payment record (order, record number).
    {"fungetinoutflag", 2,
     "SELECT CASE inout_flag WHEN '-' THEN '退费' ELSE '收费' END FROM tbm_pay_record"
     " WHERE ework_id = ?1 AND pay_record = ?2"},
    // One-net agreement number that a PHS agreement or a (wide) network group belongs to.
    {"fungetywtconferno", 1,
     "SELECT uv_group_no FROM tbm_unreal_vphs_info"
     " WHERE vphs_confer_no = ?1 OR group_no = ?1 OR wide_group_no = ?1 ORDER BY seq LIMIT 1"},
    // Order that set up a member user (by user id), and whether it is completed.
    {"funcrtywtework", 1,
     "SELECT ework_id FROM tcm_user WHERE user_id = ?1 ORDER BY state = '1' DESC, ework_id DESC LIMIT 1"},
    {"funcrtywteworkfinishstate", 1,
     "SELECT CASE finish_flag WHEN '1' THEN '已竣工' ELSE '未竣工' END FROM tcm_user WHERE user_id = ?1"
     " ORDER BY state = '1' DESC, ework_id DESC LIMIT 1"},
};

#undef ORDER_USERS
#undef REMOVAL_ACTIONS

// The prepared query of one call site, kept as SQLite metadata of the constant cache-slot
// argument that translation adds: SQLite keeps it from row to row and calls the destructor
// when the calling statement is reset or finalized.
struct CachedQuery {
    sqlite3_stmt* stmt;
};

void destroyCachedQuery(void* p) {
    auto* c = static_cast<CachedQuery*>(p);
    sqlite3_finalize(c->stmt);
    delete c;
}

void runServerFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* def = static_cast<const ServerFunction*>(sqlite3_user_data(ctx));
    const int slot = argc > def->args ? def->args : -1;  // the cache-slot argument, if any
    bool allNull = true;
    for (int k = 0; k < def->args; ++k)
        if (sqlite3_value_type(argv[k]) != SQLITE_NULL) allNull = false;
    if (allNull) return sqlite3_result_null(ctx);
    sqlite3* db = sqlite3_context_db_handle(ctx);
    auto* cached = slot >= 0 ? static_cast<CachedQuery*>(sqlite3_get_auxdata(ctx, slot)) : nullptr;
    sqlite3_stmt* stmt = cached ? cached->stmt : nullptr;
    auto release = [&] {
        if (cached) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        } else if (slot >= 0 && stmt) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            sqlite3_set_auxdata(ctx, slot, new CachedQuery{stmt}, destroyCachedQuery);
        } else {
            sqlite3_finalize(stmt);
        }
    };
    auto fail = [&] {
        const std::string m = std::string(def->name) + ": " + sqlite3_errmsg(db);
        release();
        sqlite3_result_error(ctx, m.c_str(), static_cast<int>(m.size()));
    };
    if (!stmt && sqlite3_prepare_v2(db, def->sql, -1, &stmt, nullptr) != SQLITE_OK) return fail();
    for (int k = 0; k < def->args; ++k) sqlite3_bind_value(stmt, k + 1, argv[k]);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_NULL: sqlite3_result_null(ctx); break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            const std::string s = dialect::numberText(sqlite3_column_value(stmt, 0));
            sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            const int n = sqlite3_column_bytes(stmt, 0);
            if (!p || n == 0) sqlite3_result_null(ctx);
            else sqlite3_result_text(ctx, p, n, SQLITE_TRANSIENT);
        }
        }
    } else if (rc == SQLITE_DONE) {
        sqlite3_result_null(ctx);
    } else {
        return fail();
    }
    release();
}

}  // namespace

const dialect::Functions& frontOfficeFunctions() {
    static const dialect::Functions functions = [] {
        dialect::Functions f;
        for (const ServerFunction& def : kServerFunctions) f.add(def.name, def.args);
        return f;
    }();
    return functions;
}

std::string postgresFrontOfficeFunctions() {
    std::string out;
    for (const ServerFunction& f : kServerFunctions) {
        const std::string name = dialect::callName(f.name);
        std::string params, sql;
        for (int k = 1; k <= f.args; ++k) params += "a" + std::to_string(k) + " text, ";
        // ?1 -> $1; the queries compare the text arguments with number columns through the
        // dialect's text = number operators.
        for (const char* p = f.sql; *p; ++p) {
            if (*p == '?' && p[1] >= '1' && p[1] <= '9') sql += '$';
            else sql += *p;
        }
        for (std::size_t at; (at = sql.find("AS REAL)")) != std::string::npos;) sql.replace(at, 8, "AS numeric)");
        std::string anyArg;
        for (int k = 1; k <= f.args; ++k) anyArg += (k > 1 ? " OR $" : "$") + std::to_string(k) + " IS NOT NULL";
        out += "CREATE OR REPLACE FUNCTION " + name + "(" + params +
               "slot integer) RETURNS text LANGUAGE sql STABLE AS $fn$ SELECT CASE WHEN " + anyArg +
               " THEN nullif(ora_valtext((" + sql + ")), '') END $fn$;\n";
    }
    return out;
}

void installFrontOfficeFunctions(sqlite3* db) {
    for (const ServerFunction& f : kServerFunctions) {
        auto* def = const_cast<ServerFunction*>(&f);
        // as written (callable from plain SQLite text), and as translation calls it:
        // ora_fn_<name>(arguments, cache slot)
        sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8, def, runServerFunction, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db, dialect::callName(f.name).c_str(), f.args + 1, SQLITE_UTF8, def,
                                   runServerFunction, nullptr, nullptr, nullptr);
    }
}

}  // namespace server
