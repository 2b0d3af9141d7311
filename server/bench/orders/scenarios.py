"""The list requests of the benchmark and the SQL the server runs for each, one table for both.

Each scenario names the signed-in account, the operation path with its query string, and the
statements the server runs for it with the values written in (for the direct-SQL comparison and
the query plans; under "postgresql" the ones it runs there). STORE1_DEPT stands for the key of
杭州西湖加盟店."""

import datetime
import json
import os
import sys
import urllib.parse
import urllib.request

SORTED = {"sortField": "status_priority,createTime", "sortOrder": "desc,desc"}
ORDER_BY = "status_priority DESC, create_time DESC, id DESC"
KINDS = [("okglass", "OK-lens"), ("custom", "custom"), ("tiantong", "partner")]
# Customer names of the loaded rows: a surname and one or two given names.
TWO_CHARS, THREE_CHARS = "王芳", "李娜华"
PROBE_LIMIT = 1000
# The order whose history is read: a store1 order (x % 3 == 0) that was corrected (x % 5 == 0),
# confirmed (x % 100 == 30) and exported (even), in the middle of the loaded ones.
ROWS = int(os.environ.get("LANXI_BENCH_ROWS", "1000000"))
HISTORY_ORDER = ROWS * 6 // 10 // 300 * 300 + 30
NUMBER_PREFIX = {"okglass": "BK", "custom": "BC", "tiantong": "BT"}


def characters(text):
    return list(text.lower())


def name_condition(kind, column, text):
    """The server's condition for a contained name: the rarest pair's candidates, then LIKE."""
    chars = characters(text)
    pairs = sorted({chars[i] + chars[i + 1] for i in range(len(chars) - 1)})
    table = "%s_order_name_gram" % kind
    # One statement counts every pair (the bench's names are far under the server's 64 a time).
    probes = ["SELECT " + ", ".join(
        "(SELECT COUNT(*) FROM (SELECT 1 FROM %s WHERE field = '%s' AND gram = '%s' LIMIT %d) "
        "probe)" % (table, column, pair, PROBE_LIMIT) for pair in pairs)]
    # The bench picks the rarest pair the way the server does, from the probes' answers; on
    # PostgreSQL, {also} adds the next rarest pair's candidates when they too are few.
    condition = ("(id IN (SELECT order_ref FROM %s WHERE field = '%s' AND gram = '{rarest}'"
                 "{also})) AND %s LIKE '%%%s%%' ESCAPE '\\'" % (table, column, column, text))
    if len(chars) != 2 or any("a" <= c <= "z" for c in chars):
        return probes, condition, None
    # A name of one pair (no ASCII letter) is its pair's index rows, which carry the list keys;
    # there is nothing to choose, so the server sends no probe.
    matches = ("SELECT id FROM (SELECT order_ref AS id, dept_id, status, status_priority, "
               "create_time FROM %s WHERE field = '%s' AND gram = '{rarest}') name_match "
               "WHERE status <> 'deleted' ORDER BY %s" % (table, column, ORDER_BY))
    return ([], condition.replace("{rarest}", pairs[0]).replace("{also}", ""),
            matches.replace("{rarest}", pairs[0]))


# The seeded days from export to shipment per kind, and from shipment to receipt.
SHIP_DAYS = {"okglass": 14, "custom": 10, "tiantong": 7}
RECEIVE_DAYS = 5


def overdue_cutoffs(kind):
    """The server's cutoffs now: an export before the first, a shipped date before the second."""
    now = datetime.datetime.now()
    return ((now - datetime.timedelta(days=SHIP_DAYS[kind])).strftime("%Y-%m-%d %H:%M:%S"),
            (now - datetime.timedelta(days=RECEIVE_DAYS)).strftime("%Y-%m-%d"))


def order_scenarios():
    out = []
    for kind, label in KINDS:
        table = kind + "_order"
        path = "/api/v1/order/%s/list?" % kind

        def add(name, account, extra, where, tallied, offset=0, probes=(), matches=None,
                by_priority=False, parts=(), kind=kind):
            # tallied: "" (the tally), "day_" (the day tally), None (counted over the orders);
            # parts: WHERE texts counted one by one instead, whose counts add up to the total
            count = ("SELECT CAST(COALESCE(SUM(n), 0) AS BIGINT) FROM %s_order_%stally WHERE %s" %
                     (kind, tallied, where)) if tallied is not None else (
                         "SELECT COUNT(*) FROM %s_order WHERE %s" % (kind, where))
            counts = ["SELECT COUNT(*) FROM %s_order WHERE %s" % (kind, part)
                      for part in parts] or [count]
            keys = "SELECT id FROM {t} WHERE {w} ORDER BY {o} LIMIT 10 OFFSET {f}"
            page = "SELECT * FROM {t} WHERE id IN (%s) ORDER BY {o}"
            pages = [page % keys]
            if by_priority:  # a time range in the status order, on PostgreSQL: per priority
                pages.append(page % ("SELECT id FROM (%s) ranked ORDER BY {o} LIMIT 10 OFFSET {f}" %
                                     " UNION ALL ".join(
                    "SELECT id, status_priority, create_time FROM (SELECT id, status_priority, "
                    "create_time FROM {t} WHERE ({w}) AND status_priority = %s ORDER BY "
                    "create_time DESC, id DESC LIMIT {k} OFFSET 0) priority%s" % (p, p)
                    for p in "210")))
            pages = [p.format(t=kind + "_order", w=where, o=ORDER_BY, f=offset, k=offset + 10)
                     for p in pages]
            if probes or matches:
                # Few candidates, or a name's own index rows: the matches' keys in list order,
                # then the page's rows by key ({page_keys}: the keys of the page, taken from the
                # first statement's answer).
                count = matches or "SELECT id FROM %s_order WHERE %s ORDER BY %s" % (
                    kind, where, ORDER_BY)
                pages = ["SELECT * FROM %s_order WHERE id IN ({page_keys}) ORDER BY %s" % (
                    kind, ORDER_BY)]
            params = {"pageNum": str(offset // 10 + 1), "pageSize": "10", **SORTED, **extra}
            out.append({"name": "%s: %s" % (label, name), "account": account,
                        "path": "/api/v1/order/%s/list?" % kind +
                        urllib.parse.urlencode(params, quote_via=urllib.parse.quote),
                        "probes": list(probes), "sql": [*counts, pages[0]],
                        "postgresql": [*counts, pages[-1]]})

        listable = "status <> 'deleted'"
        add("first page", "reviewer", {}, listable, "")
        add("own store", "store1", {}, listable + " AND (dept_id = STORE1_DEPT)", "")
        add("status pending", "reviewer", {"orderStatus": "pending"},
            listable + " AND status = 'pending'", "")
        add("phone last four", "reviewer", {"phone": "4242"},
            listable + " AND phone_tail = '4242'", None)
        for text in (TWO_CHARS, THREE_CHARS):
            probes, condition, matches = name_condition(kind, "customer_name", text)
            add("name contains %d chars" % len(text), "reviewer", {"customerName": text},
                listable + " AND " + condition, None, probes=probes, matches=matches)
        add("one week not exported", "reviewer",
            {"startDate": "2026-03-01 00:00:00", "endDate": "2026-03-07 00:00:00",
             "exported": "0"},
            listable + " AND exported = 0 AND create_time >= '2026-03-01 00:00:00' AND "
            "create_time < '2026-03-08 00:00:00'", "day_", by_priority=True)
        add("page 500", "reviewer", {}, listable, "", offset=4990)
        # The shipment filters alone: a page walks the index of the waiting orders in list order
        # (see the server's shipStateFilter), the total is counted from it (the overdue one's
        # as its two stages).
        ship_cut, receive_cut = overdue_cutoffs(kind)
        waiting = ("((ship_state = 0 AND status = 'confirmed' AND exported = 1) OR "
                   "ship_state = 1) AND ")
        overdue = ("(%s((ship_state = 0 AND ship_since < '%s') OR (ship_state = 1 AND "
                   "ship_since < '%s')))" % (waiting, ship_cut, receive_cut))
        stages = ["(%sship_state = 0 AND ship_since < '%s')" % (waiting, ship_cut),
                  "(%sship_state = 1 AND ship_since < '%s')" % (waiting, receive_cut)]
        own_store = " AND (dept_id = STORE1_DEPT)"
        for name, account, scope in (("overdue", "reviewer", ""),
                                     ("overdue own store", "store1", own_store)):
            add(name, account, {"shipState": "overdue"}, listable + scope + " AND " + overdue,
                None, parts=[listable + scope + " AND " + stage for stage in stages])
        add("shipped", "reviewer", {"shipState": "shipped"},
            listable + " AND (%sship_state = 1)" % waiting, None)
        add("unshipped", "reviewer", {"shipState": "unshipped"},
            listable + " AND (%sship_state = 0)" % waiting, None)
        add("received", "reviewer", {"shipState": "received"},
            listable + " AND (ship_state = 2)", None)
    return out


def history_scenarios():
    """One order's history as its store reads it: the order in the store's scope joined to its
    events, in one statement (ORDER_KEY: the order's key, looked up by its number)."""
    out = []
    columns = ", ".join("e.%s AS %s" % (c, c) for c in (
        "id", "event_time", "action", "status", "user_name", "nick_name", "dept_name", "reason",
        "from_key", "from_order_id", "changes"))
    for kind, label in KINDS:
        number = "%s%09d" % (NUMBER_PREFIX[kind], HISTORY_ORDER)
        out.append({"name": "%s: one order's history" % label, "account": "store1",
                    "path": "/api/v1/order/%s/history?id=ORDER_KEY" % kind,
                    "key": "SELECT id FROM %s_order WHERE order_id = '%s'" % (kind, number),
                    "probes": [],
                    "sql": ["SELECT %s FROM (SELECT id FROM %s_order WHERE id = ORDER_KEY AND "
                            "status <> 'deleted' AND dept_id = STORE1_DEPT) o LEFT JOIN "
                            "order_event e ON e.kind = '%s' AND e.order_key = o.id ORDER BY "
                            "e.event_time, e.id" % (columns, kind, kind)]})
    return out


def change_scenarios():
    """The lists' change feed from the start (every kind changed): the counters of the caller's
    scope, one per department and kind."""
    out = []
    for name, account, scope in (("own store", "store1", " WHERE dept_id = STORE1_DEPT"),
                                 ("all stores", "reviewer", "")):
        out.append({"name": "order changes: %s" % name, "account": account,
                    "path": "/api/v1/order/changes?since=0", "probes": [],
                    "sql": ["SELECT dept_id, kind, version FROM order_change%s" % scope]})
    return out


def log_scenarios():
    out = []

    def add(name, path, params, table, where, offset=0):
        count = "SELECT CAST(COALESCE(SUM(n), 0) AS BIGINT) FROM %s_tally%s" % (
            table, " WHERE " + where if where else "")
        page = "SELECT * FROM %s%s ORDER BY id DESC LIMIT 10 OFFSET %d" % (
            table, " WHERE " + where if where else "", offset)
        query = {"pageNum": str(offset // 10 + 1), "pageSize": "10", **params}
        out.append({"name": name, "account": "admin",
                    "path": path + "?" + urllib.parse.urlencode(query, quote_via=urllib.parse.quote),
                    "probes": [], "sql": [count, page]})

    add("operation log: page 1", "/api/v1/system/operLog/list", {}, "sys_oper_log", "")
    add("operation log: page 500", "/api/v1/system/operLog/list", {}, "sys_oper_log", "", 4990)
    add("operation log: module", "/api/v1/system/operLog/list", {"title": "岗位"},
        "sys_oper_log", "title LIKE '%岗位%' ESCAPE '\\'")
    add("operation log: operator", "/api/v1/system/operLog/list", {"operName": "clerk7"},
        "sys_oper_log", "oper_name LIKE '%clerk7%' ESCAPE '\\'")
    add("sign-in log: page 1", "/api/v1/system/loginLog/list", {}, "sys_login_log", "")
    add("sign-in log: page 500", "/api/v1/system/loginLog/list", {}, "sys_login_log", "", 4990)
    add("sign-in log: account", "/api/v1/system/loginLog/list", {"userName": "clerk7"},
        "sys_login_log", "login_name LIKE '%clerk7%' ESCAPE '\\'")
    return out


BASELINE = {"name": "dictionary read (small call)", "account": "admin",
            "path": "/api/v1/system/dict/data/getDictData?dictType=sys_user_sex&defaultValue=",
            "probes": [], "sql": []}


def scenarios():
    return ([BASELINE] + order_scenarios() + history_scenarios() + change_scenarios() +
            log_scenarios())


def call(base, method, path, token=None, body=None):
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request(base + path, data=data, method=method)
    if data is not None:
        request.add_header("Content-Type", "application/json")
    if token:
        request.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(request, timeout=120) as response:
        return json.load(response)


def sign_in(base, user, password):
    captcha = call(base, "GET", "/api/v1/pub/captcha/get")["data"]
    code = call(base, "GET", "/api/v1/test/captcha?key=" + urllib.parse.quote(captcha["key"]))
    answer = call(base, "POST", "/api/v1/system/login",
                  body={"username": user, "password": password,
                        "verifyCode": code["data"]["code"], "verifyKey": captcha["key"]})
    if answer["code"] != 0:
        sys.exit("sign-in of %s refused: %s" % (user, answer["message"]))
    return answer["data"]["token"]


def shipping_list(base, token, kind="okglass", lines=5000, runs=3):
    """The reviewer's import of a maker's list of `lines` lines: the check of every line, then
    the one call that records them all, against one line recorded alone. The lines are the
    shipped orders of the load, sent as they are stored, so each call corrects nothing and the
    loaded data stay as they were."""
    import statistics
    import time
    query = urllib.parse.urlencode({"pageNum": "1", "pageSize": str(lines),
                                    "shipState": "shipped"})
    rows = call(base, "GET", "/api/v1/order/%s/list?%s" % (kind, query), token=token)
    items = [{"orderId": r["orderId"], "courier": r["shipment"]["courier"],
              "trackingNo": r["shipment"]["trackingNo"],
              "shippedDate": r["shipment"]["shippedDate"]}
             for r in rows["data"]["orderList"]]

    def timed(body):
        start = time.perf_counter()
        answer = call(base, "PUT", "/api/v1/order/%s/ship" % kind, token=token, body=body)
        elapsed = (time.perf_counter() - start) * 1000
        if answer["code"] != 0:
            sys.exit("shipping list refused: " + answer["message"])
        return elapsed

    check = statistics.median(timed({"check": True, "items": items}) for _ in range(runs))
    apply = statistics.median(timed({"items": items}) for _ in range(runs))
    one = statistics.median(timed({"items": items[:1]}) for _ in range(20))
    print("shipping list of %d lines (%s): check %.0f ms, apply %.0f ms in one call; one line "
          "alone %.1f ms; apply per line / one line alone %.3f" %
          (len(items), kind, check, apply, one, apply / len(items) / one))


def main():
    command = sys.argv[1]
    if command == "tokens":  # base password → "account token" lines
        base, password = sys.argv[2], sys.argv[3]
        for user in sorted({s["account"] for s in scenarios()}):
            print(user, sign_in(base, user, password))
    elif command == "list":  # "index account path" lines
        for i, s in enumerate(scenarios()):
            print(i, s["account"], s["path"])
    elif command == "name":
        print(scenarios()[int(sys.argv[2])]["name"])
    elif command == "check":  # base token path → total ("-" without one), exit 1 on a refusal
        answer = call(sys.argv[2], "GET", sys.argv[4], token=sys.argv[3])
        if answer["code"] != 0:
            sys.exit("refused: " + answer["message"])
        data = answer["data"]
        print(data.get("total", "-") if isinstance(data, dict) else "-")
    elif command == "shipping":  # base token → the shipping list's figures
        shipping_list(sys.argv[2], sys.argv[3])
    elif command == "json":  # every scenario with its SQL, for the driver of direct runs
        print(json.dumps(scenarios(), ensure_ascii=False))


if __name__ == "__main__":
    main()
