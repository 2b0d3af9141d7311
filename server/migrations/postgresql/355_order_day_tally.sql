-- How many orders each day holds per department, status and export mark: the total of a list
-- whose time range is whole days and whose other filters name only these columns (the
-- reviewers' "not exported yet this week", a store's orders of a month) is the sum of a few rows
-- per day instead of a count over the orders. `create_time` holds the day at 00:00:00, so the
-- list's own time conditions select exactly the days of the range. As for the list tally,
-- triggers keep the rows in the writing statement's transaction, once per statement, applying
-- each key's difference in one upsert, in key order. The three kinds' day tallies have the same
-- columns, so one function serves them all, writing to the day tally of the table its trigger
-- fires on.

CREATE FUNCTION order_day_tally_apply() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  changes TEXT := CASE TG_OP
    WHEN 'INSERT' THEN 'SELECT create_time, dept_id, status, exported, 1 AS d FROM new_rows'
    WHEN 'DELETE' THEN 'SELECT create_time, dept_id, status, exported, -1 AS d FROM old_rows'
    ELSE 'SELECT create_time, dept_id, status, exported, -1 AS d FROM old_rows UNION ALL '
         'SELECT create_time, dept_id, status, exported, 1 FROM new_rows' END;
BEGIN
  EXECUTE format('INSERT INTO %I AS t (create_time, dept_id, status, exported, n) '
    'SELECT substr(create_time, 1, 10) || '' 00:00:00'', dept_id, status, exported, SUM(d) '
    'FROM (%s) c GROUP BY 1, 2, 3, 4 HAVING SUM(d) <> 0 ORDER BY 1, 2, 3, 4 '
    'ON CONFLICT (create_time, dept_id, status, exported) DO UPDATE SET n = t.n + EXCLUDED.n',
    TG_TABLE_NAME || '_day_tally', changes);
  RETURN NULL;
END $$;

-- The same table and triggers for each kind of order.
DO $$
DECLARE
  orders TEXT;
BEGIN
  FOREACH orders IN ARRAY ARRAY['okglass_order', 'custom_order', 'tiantong_order'] LOOP
    EXECUTE format('CREATE TABLE %I (create_time TEXT COLLATE "C" NOT NULL, '
      'dept_id BIGINT NOT NULL, status TEXT NOT NULL, exported INTEGER NOT NULL, '
      'n BIGINT NOT NULL, PRIMARY KEY (create_time, dept_id, status, exported))',
      orders || '_day_tally');
    EXECUTE format('INSERT INTO %I (create_time, dept_id, status, exported, n) '
      'SELECT substr(create_time, 1, 10) || '' 00:00:00'', dept_id, status, exported, COUNT(*) '
      'FROM %I GROUP BY 1, 2, 3, 4', orders || '_day_tally', orders);
    EXECUTE format('CREATE TRIGGER %I AFTER INSERT ON %I REFERENCING NEW TABLE AS new_rows '
      'FOR EACH STATEMENT EXECUTE FUNCTION order_day_tally_apply()',
      orders || '_day_tally_insert', orders);
    EXECUTE format('CREATE TRIGGER %I AFTER DELETE ON %I REFERENCING OLD TABLE AS old_rows '
      'FOR EACH STATEMENT EXECUTE FUNCTION order_day_tally_apply()',
      orders || '_day_tally_delete', orders);
    EXECUTE format('CREATE TRIGGER %I AFTER UPDATE ON %I REFERENCING OLD TABLE AS old_rows '
      'NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION order_day_tally_apply()',
      orders || '_day_tally_update', orders);
  END LOOP;
END $$;
