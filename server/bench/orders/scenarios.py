"""The list requests of the order benchmark and the SQL they run, one table for both.

Each scenario names the signed-in account, the query string of GET /api/v1/order/okglass/list
and the WHERE clause the server builds for it (for the query plans)."""

import json
import sys
import urllib.parse
import urllib.request

SORTED = {"sortField": "status_priority,createTime", "sortOrder": "desc,desc"}

# (name, account, extra query, WHERE of the server's query, offset)
SCENARIOS = [
    ("first page (baseline)", "reviewer", {}, "status <> 'deleted'", 0),
    ("own store, scope 3", "store1", {}, "status <> 'deleted' AND dept_id = STORE1_DEPT", 0),
    ("status pending", "reviewer", {"orderStatus": "pending"},
     "status <> 'deleted' AND status = 'pending'", 0),
    ("phone last four", "reviewer", {"phone": "4242"},
     "status <> 'deleted' AND phone_tail = '4242'", 0),
    ("customer contains", "reviewer", {"customerName": "客户4242"},
     "status <> 'deleted' AND customer_name LIKE '%客户4242%' ESCAPE '\\'", 0),
    ("one week, not exported", "reviewer",
     {"startDate": "2026-03-01 00:00:00", "endDate": "2026-03-07 00:00:00", "exported": "0"},
     "status <> 'deleted' AND exported = 0 AND create_time >= '2026-03-01 00:00:00' "
     "AND create_time < '2026-03-08 00:00:00'", 0),
    ("page 500", "reviewer", {"pageNum": "500"}, "status <> 'deleted'", 4990),
]

ORDER_BY = "status_priority DESC, create_time DESC, id DESC"


def query_string(extra):
    params = {"pageNum": "1", "pageSize": "10", **SORTED, **extra}
    return urllib.parse.urlencode(params, quote_via=urllib.parse.quote)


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


def main():
    command = sys.argv[1]
    if command == "tokens":  # base password → "account token" lines
        base, password = sys.argv[2], sys.argv[3]
        for user in sorted({s[1] for s in SCENARIOS}):
            print(user, sign_in(base, user, password))
    elif command == "requests":  # "index account path" lines
        for i, (_, account, extra, _, _) in enumerate(SCENARIOS):
            print(i, account, "/api/v1/order/okglass/list?" + query_string(extra))
    elif command == "name":
        print(SCENARIOS[int(sys.argv[2])][0])
    elif command == "check":  # base token path → total, or exit 1 on a refusal
        answer = call(sys.argv[2], "GET", sys.argv[4], token=sys.argv[3])
        if answer["code"] != 0:
            sys.exit("refused: " + answer["message"])
        print(answer["data"]["total"])
    elif command == "sql":  # the page query of each scenario, for EXPLAIN
        for name, _, _, where, offset in SCENARIOS:
            print("@@ " + name)
            print("SELECT id FROM okglass_order WHERE %s ORDER BY %s LIMIT 10 OFFSET %d;"
                  % (where, ORDER_BY, offset))
            print("SELECT COUNT(*) FROM okglass_order WHERE %s;" % where)


if __name__ == "__main__":
    main()
