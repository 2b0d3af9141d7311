"""The SQL of each scenario run directly against the database, beside the server.

  direct.py time  <sqlite-file | postgresql-url> <store1-dept> <index>  → mean ms per request
  direct.py path  <sqlite-file | postgresql-url> <store1-dept> <index>  → the request's path
  direct.py plans <sqlite-file | postgresql-url> <store1-dept>          → query plans

A request's statements (the name probes, the count and the page) run one after the other on one
connection, as the server runs them: SQLite through Python's sqlite3 module (the same library
the server links), PostgreSQL through pgbench with one client."""

import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import time

import scenarios

SECONDS = float(os.environ.get("LANXI_BENCH_DIRECT_SECONDS", "3"))


class Database:
    def __init__(self, target):
        self.target = target
        self.sqlite = None if target.startswith("postgresql://") else sqlite3.connect(target)
        if self.sqlite:  # the server's reading set-up
            self.sqlite.execute("PRAGMA mmap_size=2147418112")

    def row(self, sql):
        if self.sqlite:
            return [str(value) for value in self.sqlite.execute(sql).fetchone()]
        out = subprocess.run(["psql", "-At", "-c", sql, self.target], check=True,
                             capture_output=True, text=True).stdout
        return out.strip().split("|")

    def column(self, sql):
        if self.sqlite:
            return [str(row[0]) for row in self.sqlite.execute(sql)]
        out = subprocess.run(["psql", "-At", "-c", sql, self.target], check=True,
                             capture_output=True, text=True).stdout
        return out.split()

    def key(self, scenario):
        """The order key a scenario names (ORDER_KEY), looked up by the order's number."""
        return self.row(scenario["key"])[0] if "key" in scenario else ""

    def path(self, scenario):
        return scenario["path"].replace("ORDER_KEY", self.key(scenario))

    def statements(self, scenario, store1):
        """The statements of one request, with the rarest name pair chosen as the server does."""
        key = self.key(scenario)
        fill = lambda sql: sql.replace("STORE1_DEPT", str(store1)).replace("ORDER_KEY", key)
        probes = [fill(p) for p in scenario["probes"]]
        rarest, also = "", ""
        if probes:
            counted = sorted((int(count), gram) for p in probes for count, gram in
                             zip(self.row(p), re.findall(r"gram = '([^']*)'", p)))
            rarest = counted[0][1]
            if (not self.sqlite and counted[0][0] > 0 and len(counted) > 1
                    and counted[1][0] < scenarios.PROBE_LIMIT):
                table, field = re.search(r"FROM (\w+) WHERE field = '(\w+)'", probes[0]).groups()
                also = (" INTERSECT SELECT order_ref FROM %s WHERE field = '%s' AND gram = '%s'"
                        % (table, field, counted[1][1]))
        own = scenario.get("postgresql") if not self.sqlite else None
        sql = [fill(s).replace("{rarest}", rarest).replace("{also}", also)
               for s in own or scenario["sql"]]
        for i, statement in enumerate(sql):
            if "{page_keys}" in statement:  # the first page's keys, as the server takes them
                keys = self.column(sql[i - 1])[:10]
                sql[i] = statement.replace("{page_keys}", ", ".join(keys) or "NULL")
        return probes + sql

    def mean_ms(self, statements):
        if self.sqlite:
            runs, start = 0, time.perf_counter()
            while time.perf_counter() - start < SECONDS:
                for sql in statements:
                    self.sqlite.execute(sql).fetchall()
                runs += 1
            return (time.perf_counter() - start) * 1000 / runs
        with tempfile.NamedTemporaryFile("w", suffix=".sql", delete=False) as script:
            script.write("\n".join(s + ";" for s in statements) + "\n")
        try:
            out = subprocess.run(["pgbench", "-n", "-c1", "-T", str(int(SECONDS)), "-f",
                                  script.name, self.target], check=True, capture_output=True,
                                 text=True).stdout
        finally:
            os.unlink(script.name)
        return float(re.search(r"latency average = ([\d.]+) ms", out).group(1))

    def plan(self, sql):
        if self.sqlite:
            return "\n".join("  " + row[3] for row in
                             self.sqlite.execute("EXPLAIN QUERY PLAN " + sql).fetchall())
        out = subprocess.run(["psql", "-At", "-c", "EXPLAIN " + sql, self.target], check=True,
                             capture_output=True, text=True).stdout
        return "\n".join("  " + line for line in out.splitlines())


def main():
    command, target, store1 = sys.argv[1], sys.argv[2], sys.argv[3]
    db = Database(target)
    every = scenarios.scenarios()
    if command == "time":
        statements = db.statements(every[int(sys.argv[4])], store1)
        print("%.3f" % db.mean_ms(statements) if statements else "-")
    elif command == "path":
        print(db.path(every[int(sys.argv[4])]))
    elif command == "plans":
        for scenario in every:
            for sql in db.statements(scenario, store1):
                if sql.startswith("SELECT (SELECT COUNT(*) FROM (SELECT 1 FROM"):
                    continue  # the name probes: bounded reads of one index range each
                print("== %s\n%s\n%s" % (scenario["name"], sql, db.plan(sql)))


if __name__ == "__main__":
    main()
