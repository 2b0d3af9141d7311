-- How many orders each day holds per department, status and export mark: the total of a list
-- whose time range is whole days and whose other filters name only these columns (the
-- reviewers' "not exported yet this week", a store's orders of a month) is the sum of a few rows
-- per day instead of a count over the orders. `create_time` holds the day at 00:00:00, so the
-- list's own time conditions select exactly the days of the range. Triggers keep the rows in the
-- writing statement's transaction, as for the list tally.
-- As for the list tally, the triggers run once per statement and apply each key's difference
-- in one upsert, in key order.

CREATE TABLE okglass_order_day_tally (
  create_time TEXT COLLATE "C" NOT NULL,
  dept_id BIGINT NOT NULL,
  status TEXT NOT NULL,
  exported INTEGER NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (create_time, dept_id, status, exported)
);
INSERT INTO okglass_order_day_tally (create_time, dept_id, status, exported, n)
SELECT substr(create_time, 1, 10) || ' 00:00:00', dept_id, status, exported, COUNT(*) FROM okglass_order GROUP BY 1, 2, 3, 4;

CREATE FUNCTION okglass_order_day_tally_apply() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    INSERT INTO okglass_order_day_tally AS t (create_time, dept_id, status, exported, n)
    SELECT substr(create_time, 1, 10) || ' 00:00:00', dept_id, status, exported, COUNT(*) FROM new_rows
    GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4
    ON CONFLICT (create_time, dept_id, status, exported) DO UPDATE SET n = t.n + EXCLUDED.n;
  ELSIF TG_OP = 'DELETE' THEN
    INSERT INTO okglass_order_day_tally AS t (create_time, dept_id, status, exported, n)
    SELECT substr(create_time, 1, 10) || ' 00:00:00', dept_id, status, exported, -COUNT(*) FROM old_rows
    GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4
    ON CONFLICT (create_time, dept_id, status, exported) DO UPDATE SET n = t.n + EXCLUDED.n;
  ELSE
    INSERT INTO okglass_order_day_tally AS t (create_time, dept_id, status, exported, n)
    SELECT day, dept_id, status, exported, SUM(d) FROM (
      SELECT substr(create_time, 1, 10) || ' 00:00:00' AS day, dept_id, status, exported, -1 AS d FROM old_rows
      UNION ALL
      SELECT substr(create_time, 1, 10) || ' 00:00:00', dept_id, status, exported, 1 FROM new_rows) c
    GROUP BY 1, 2, 3, 4 HAVING SUM(d) <> 0 ORDER BY 1, 2, 3, 4
    ON CONFLICT (create_time, dept_id, status, exported) DO UPDATE SET n = t.n + EXCLUDED.n;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER okglass_order_day_tally_insert AFTER INSERT ON okglass_order
  REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION okglass_order_day_tally_apply();
CREATE TRIGGER okglass_order_day_tally_delete AFTER DELETE ON okglass_order
  REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION okglass_order_day_tally_apply();
CREATE TRIGGER okglass_order_day_tally_update AFTER UPDATE ON okglass_order
  REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION okglass_order_day_tally_apply();

CREATE TABLE custom_order_day_tally (
  create_time TEXT COLLATE "C" NOT NULL,
  dept_id BIGINT NOT NULL,
  status TEXT NOT NULL,
  exported INTEGER NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (create_time, dept_id, status, exported)
);
INSERT INTO custom_order_day_tally (create_time, dept_id, status, exported, n)
SELECT substr(create_time, 1, 10) || ' 00:00:00', dept_id, status, exported, COUNT(*) FROM custom_order GROUP BY 1, 2, 3, 4;

CREATE FUNCTION custom_order_day_tally_apply() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    INSERT INTO custom_order_day_tally AS t (create_time, dept_id, status, exported, n)
    SELECT substr(create_time, 1, 10) || ' 00:00:00', dept_id, status, exported, COUNT(*) FROM new_rows
    GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4
    ON CONFLICT (create_time, dept_id, status, exported) DO UPDATE SET n = t.n + EXCLUDED.n;
  ELSIF TG_OP = 'DELETE' THEN
    INSERT INTO custom_order_day_tally AS t (create_time, dept_id, status, exported, n)
    SELECT substr(create_time, 1, 10) || ' 00:00:00', dept_id, status, exported, -COUNT(*) FROM old_rows
    GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4
    ON CONFLICT (create_time, dept_id, status, exported) DO UPDATE SET n = t.n + EXCLUDED.n;
  ELSE
    INSERT INTO custom_order_day_tally AS t (create_time, dept_id, status, exported, n)
    SELECT day, dept_id, status, exported, SUM(d) FROM (
      SELECT substr(create_time, 1, 10) || ' 00:00:00' AS day, dept_id, status, exported, -1 AS d FROM old_rows
      UNION ALL
      SELECT substr(create_time, 1, 10) || ' 00:00:00', dept_id, status, exported, 1 FROM new_rows) c
    GROUP BY 1, 2, 3, 4 HAVING SUM(d) <> 0 ORDER BY 1, 2, 3, 4
    ON CONFLICT (create_time, dept_id, status, exported) DO UPDATE SET n = t.n + EXCLUDED.n;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER custom_order_day_tally_insert AFTER INSERT ON custom_order
  REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION custom_order_day_tally_apply();
CREATE TRIGGER custom_order_day_tally_delete AFTER DELETE ON custom_order
  REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION custom_order_day_tally_apply();
CREATE TRIGGER custom_order_day_tally_update AFTER UPDATE ON custom_order
  REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION custom_order_day_tally_apply();

CREATE TABLE tiantong_order_day_tally (
  create_time TEXT COLLATE "C" NOT NULL,
  dept_id BIGINT NOT NULL,
  status TEXT NOT NULL,
  exported INTEGER NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (create_time, dept_id, status, exported)
);
INSERT INTO tiantong_order_day_tally (create_time, dept_id, status, exported, n)
SELECT substr(create_time, 1, 10) || ' 00:00:00', dept_id, status, exported, COUNT(*) FROM tiantong_order GROUP BY 1, 2, 3, 4;

CREATE FUNCTION tiantong_order_day_tally_apply() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    INSERT INTO tiantong_order_day_tally AS t (create_time, dept_id, status, exported, n)
    SELECT substr(create_time, 1, 10) || ' 00:00:00', dept_id, status, exported, COUNT(*) FROM new_rows
    GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4
    ON CONFLICT (create_time, dept_id, status, exported) DO UPDATE SET n = t.n + EXCLUDED.n;
  ELSIF TG_OP = 'DELETE' THEN
    INSERT INTO tiantong_order_day_tally AS t (create_time, dept_id, status, exported, n)
    SELECT substr(create_time, 1, 10) || ' 00:00:00', dept_id, status, exported, -COUNT(*) FROM old_rows
    GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4
    ON CONFLICT (create_time, dept_id, status, exported) DO UPDATE SET n = t.n + EXCLUDED.n;
  ELSE
    INSERT INTO tiantong_order_day_tally AS t (create_time, dept_id, status, exported, n)
    SELECT day, dept_id, status, exported, SUM(d) FROM (
      SELECT substr(create_time, 1, 10) || ' 00:00:00' AS day, dept_id, status, exported, -1 AS d FROM old_rows
      UNION ALL
      SELECT substr(create_time, 1, 10) || ' 00:00:00', dept_id, status, exported, 1 FROM new_rows) c
    GROUP BY 1, 2, 3, 4 HAVING SUM(d) <> 0 ORDER BY 1, 2, 3, 4
    ON CONFLICT (create_time, dept_id, status, exported) DO UPDATE SET n = t.n + EXCLUDED.n;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER tiantong_order_day_tally_insert AFTER INSERT ON tiantong_order
  REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION tiantong_order_day_tally_apply();
CREATE TRIGGER tiantong_order_day_tally_delete AFTER DELETE ON tiantong_order
  REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION tiantong_order_day_tally_apply();
CREATE TRIGGER tiantong_order_day_tally_update AFTER UPDATE ON tiantong_order
  REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION tiantong_order_day_tally_apply();
