-- The tallies are kept once per statement instead of once per row. A row trigger updates the
-- same few tally rows for every order or log row a statement touches, and PostgreSQL keeps
-- every one of those versions until the transaction ends: clearing a million log rows or
-- exporting thousands of orders in one statement then walks ever longer version chains and
-- takes hours. The statement triggers below sum the changes of the whole statement per key,
-- from its transition tables, and apply each key's difference in one upsert.

DROP TRIGGER okglass_order_tally_insert_delete ON okglass_order;
DROP TRIGGER okglass_order_tally_update ON okglass_order;
DROP FUNCTION okglass_order_tally_keep();
DROP TRIGGER custom_order_tally_insert_delete ON custom_order;
DROP TRIGGER custom_order_tally_update ON custom_order;
DROP FUNCTION custom_order_tally_keep();
DROP TRIGGER tiantong_order_tally_insert_delete ON tiantong_order;
DROP TRIGGER tiantong_order_tally_update ON tiantong_order;
DROP FUNCTION tiantong_order_tally_keep();
DROP TRIGGER sys_oper_log_tally ON sys_oper_log;
DROP FUNCTION sys_oper_log_tally_keep();
DROP TRIGGER sys_login_log_tally ON sys_login_log;
DROP FUNCTION sys_login_log_tally_keep();

-- Each function reads the transition tables its trigger declares: new_rows on INSERT, old_rows
-- on DELETE, both on UPDATE. Keys whose changes cancel out are left alone. Keys are written in
-- key order, so two statements that touch the same keys wait for each other instead of
-- deadlocking.

CREATE FUNCTION okglass_order_tally_apply() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    INSERT INTO okglass_order_tally AS t (dept_id, dept_name, status, exported, order_type, lens_type, n)
    SELECT dept_id, dept_name, status, exported, order_type, lens_type, COUNT(*) FROM new_rows
    GROUP BY dept_id, dept_name, status, exported, order_type, lens_type ORDER BY 1, 2, 3, 4, 5, 6
    ON CONFLICT (dept_id, dept_name, status, exported, order_type, lens_type) DO UPDATE SET n = t.n + EXCLUDED.n;
  ELSIF TG_OP = 'DELETE' THEN
    INSERT INTO okglass_order_tally AS t (dept_id, dept_name, status, exported, order_type, lens_type, n)
    SELECT dept_id, dept_name, status, exported, order_type, lens_type, -COUNT(*) FROM old_rows
    GROUP BY dept_id, dept_name, status, exported, order_type, lens_type ORDER BY 1, 2, 3, 4, 5, 6
    ON CONFLICT (dept_id, dept_name, status, exported, order_type, lens_type) DO UPDATE SET n = t.n + EXCLUDED.n;
  ELSE
    INSERT INTO okglass_order_tally AS t (dept_id, dept_name, status, exported, order_type, lens_type, n)
    SELECT dept_id, dept_name, status, exported, order_type, lens_type, SUM(d) FROM (
      SELECT dept_id, dept_name, status, exported, order_type, lens_type, -1 AS d FROM old_rows
      UNION ALL
      SELECT dept_id, dept_name, status, exported, order_type, lens_type, 1 FROM new_rows) c
    GROUP BY dept_id, dept_name, status, exported, order_type, lens_type HAVING SUM(d) <> 0 ORDER BY 1, 2, 3, 4, 5, 6
    ON CONFLICT (dept_id, dept_name, status, exported, order_type, lens_type) DO UPDATE SET n = t.n + EXCLUDED.n;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER okglass_order_tally_insert AFTER INSERT ON okglass_order
  REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION okglass_order_tally_apply();
CREATE TRIGGER okglass_order_tally_delete AFTER DELETE ON okglass_order
  REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION okglass_order_tally_apply();
CREATE TRIGGER okglass_order_tally_update AFTER UPDATE ON okglass_order
  REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION okglass_order_tally_apply();

CREATE FUNCTION custom_order_tally_apply() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    INSERT INTO custom_order_tally AS t (dept_id, dept_name, status, exported, n)
    SELECT dept_id, dept_name, status, exported, COUNT(*) FROM new_rows
    GROUP BY dept_id, dept_name, status, exported ORDER BY 1, 2, 3, 4
    ON CONFLICT (dept_id, dept_name, status, exported) DO UPDATE SET n = t.n + EXCLUDED.n;
  ELSIF TG_OP = 'DELETE' THEN
    INSERT INTO custom_order_tally AS t (dept_id, dept_name, status, exported, n)
    SELECT dept_id, dept_name, status, exported, -COUNT(*) FROM old_rows
    GROUP BY dept_id, dept_name, status, exported ORDER BY 1, 2, 3, 4
    ON CONFLICT (dept_id, dept_name, status, exported) DO UPDATE SET n = t.n + EXCLUDED.n;
  ELSE
    INSERT INTO custom_order_tally AS t (dept_id, dept_name, status, exported, n)
    SELECT dept_id, dept_name, status, exported, SUM(d) FROM (
      SELECT dept_id, dept_name, status, exported, -1 AS d FROM old_rows
      UNION ALL
      SELECT dept_id, dept_name, status, exported, 1 FROM new_rows) c
    GROUP BY dept_id, dept_name, status, exported HAVING SUM(d) <> 0 ORDER BY 1, 2, 3, 4
    ON CONFLICT (dept_id, dept_name, status, exported) DO UPDATE SET n = t.n + EXCLUDED.n;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER custom_order_tally_insert AFTER INSERT ON custom_order
  REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION custom_order_tally_apply();
CREATE TRIGGER custom_order_tally_delete AFTER DELETE ON custom_order
  REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION custom_order_tally_apply();
CREATE TRIGGER custom_order_tally_update AFTER UPDATE ON custom_order
  REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION custom_order_tally_apply();

CREATE FUNCTION tiantong_order_tally_apply() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    INSERT INTO tiantong_order_tally AS t (dept_id, dept_name, status, exported, right_eye_lens_type, left_eye_lens_type, n)
    SELECT dept_id, dept_name, status, exported, COALESCE(right_eye_lens_type, ''), COALESCE(left_eye_lens_type, ''), COUNT(*)
    FROM new_rows GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY 1, 2, 3, 4, 5, 6
    ON CONFLICT (dept_id, dept_name, status, exported, right_eye_lens_type, left_eye_lens_type) DO UPDATE SET n = t.n + EXCLUDED.n;
  ELSIF TG_OP = 'DELETE' THEN
    INSERT INTO tiantong_order_tally AS t (dept_id, dept_name, status, exported, right_eye_lens_type, left_eye_lens_type, n)
    SELECT dept_id, dept_name, status, exported, COALESCE(right_eye_lens_type, ''), COALESCE(left_eye_lens_type, ''), -COUNT(*)
    FROM old_rows GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY 1, 2, 3, 4, 5, 6
    ON CONFLICT (dept_id, dept_name, status, exported, right_eye_lens_type, left_eye_lens_type) DO UPDATE SET n = t.n + EXCLUDED.n;
  ELSE
    INSERT INTO tiantong_order_tally AS t (dept_id, dept_name, status, exported, right_eye_lens_type, left_eye_lens_type, n)
    SELECT dept_id, dept_name, status, exported, lens_r, lens_l, SUM(d) FROM (
      SELECT dept_id, dept_name, status, exported, COALESCE(right_eye_lens_type, '') AS lens_r,
        COALESCE(left_eye_lens_type, '') AS lens_l, -1 AS d FROM old_rows
      UNION ALL
      SELECT dept_id, dept_name, status, exported, COALESCE(right_eye_lens_type, ''),
        COALESCE(left_eye_lens_type, ''), 1 FROM new_rows) c
    GROUP BY 1, 2, 3, 4, 5, 6 HAVING SUM(d) <> 0 ORDER BY 1, 2, 3, 4, 5, 6
    ON CONFLICT (dept_id, dept_name, status, exported, right_eye_lens_type, left_eye_lens_type) DO UPDATE SET n = t.n + EXCLUDED.n;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER tiantong_order_tally_insert AFTER INSERT ON tiantong_order
  REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION tiantong_order_tally_apply();
CREATE TRIGGER tiantong_order_tally_delete AFTER DELETE ON tiantong_order
  REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION tiantong_order_tally_apply();
CREATE TRIGGER tiantong_order_tally_update AFTER UPDATE ON tiantong_order
  REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION tiantong_order_tally_apply();

-- Log rows are only added and deleted.

CREATE FUNCTION sys_oper_log_tally_apply() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    INSERT INTO sys_oper_log_tally AS t (title, request_method, oper_name, n)
    SELECT title, request_method, oper_name, COUNT(*) FROM new_rows GROUP BY title, request_method, oper_name ORDER BY 1, 2, 3
    ON CONFLICT (title, request_method, oper_name) DO UPDATE SET n = t.n + EXCLUDED.n;
  ELSE
    INSERT INTO sys_oper_log_tally AS t (title, request_method, oper_name, n)
    SELECT title, request_method, oper_name, -COUNT(*) FROM old_rows GROUP BY title, request_method, oper_name ORDER BY 1, 2, 3
    ON CONFLICT (title, request_method, oper_name) DO UPDATE SET n = t.n + EXCLUDED.n;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER sys_oper_log_tally_insert AFTER INSERT ON sys_oper_log
  REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION sys_oper_log_tally_apply();
CREATE TRIGGER sys_oper_log_tally_delete AFTER DELETE ON sys_oper_log
  REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION sys_oper_log_tally_apply();

CREATE FUNCTION sys_login_log_tally_apply() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    INSERT INTO sys_login_log_tally AS t (login_name, status, ipaddr, login_location, n)
    SELECT login_name, status, ipaddr, login_location, COUNT(*) FROM new_rows
    GROUP BY login_name, status, ipaddr, login_location ORDER BY 1, 2, 3, 4
    ON CONFLICT (login_name, status, ipaddr, login_location) DO UPDATE SET n = t.n + EXCLUDED.n;
  ELSE
    INSERT INTO sys_login_log_tally AS t (login_name, status, ipaddr, login_location, n)
    SELECT login_name, status, ipaddr, login_location, -COUNT(*) FROM old_rows
    GROUP BY login_name, status, ipaddr, login_location ORDER BY 1, 2, 3, 4
    ON CONFLICT (login_name, status, ipaddr, login_location) DO UPDATE SET n = t.n + EXCLUDED.n;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER sys_login_log_tally_insert AFTER INSERT ON sys_login_log
  REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION sys_login_log_tally_apply();
CREATE TRIGGER sys_login_log_tally_delete AFTER DELETE ON sys_login_log
  REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION sys_login_log_tally_apply();
