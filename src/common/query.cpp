/*
 * Runs one SQL statement through a gateway connection at PUBAddr and copies the whole reply into a
 * Rows value of strings. The connection is opened, walked from its first record to its last, and
 * closed.
 */
#include "query_p.h"

#include "gateway/context.h"
#include "gateway/tgloble.h"

namespace common::detail {

Rows ReadRows(const QString& sql, bool log) {
    Rows result;
    try {
        TGloble::TTdeCon q;
        q.setLogFlag(log);
        q.setAutoConnect(false);  // Open connects by itself
        q.setWsnAddr(TGloble::addresses().PUBAddr);
        q.setSql(sql);
        q.Open();
        result.ok = q.Active();
        result.columns = result.ok ? q.FieldCount() : 0;
        if (result.ok && q.RecordCount() > 0) {
            q.First();
            for (int r = 0; r < q.RecordCount(); ++r) {
                QStringList row;
                row.reserve(result.columns);
                for (int c = 0; c < result.columns; ++c) row << q.FieldByIndex(c);
                result.rows << row;
                q.Next();  // the last Next ends the walk and restores the cursor
            }
        }
        q.Close();
    } catch (const TGloble::Error&) {
        // A gateway error anywhere, even part way through the walk, leaves ok false, no columns
        // and no rows rather than a partial reply.
        result = Rows{};
    }
    return result;
}

}  // namespace common::detail
