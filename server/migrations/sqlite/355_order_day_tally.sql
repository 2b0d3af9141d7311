-- How many orders each day holds per department, status and export mark: the total of a list
-- whose time range is whole days and whose other filters name only these columns (the
-- reviewers' "not exported yet this week", a store's orders of a month) is the sum of a few rows
-- per day instead of a count over the orders. `create_time` holds the day at 00:00:00, so the
-- list's own time conditions select exactly the days of the range. Triggers keep the rows in the
-- writing statement's transaction, as for the list tally.

CREATE TABLE okglass_order_day_tally (
  create_time TEXT NOT NULL,
  dept_id BIGINT NOT NULL,
  status TEXT NOT NULL,
  exported INTEGER NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (create_time, dept_id, status, exported)
);
INSERT INTO okglass_order_day_tally (create_time, dept_id, status, exported, n)
SELECT substr(create_time, 1, 10) || ' 00:00:00', dept_id, status, exported, COUNT(*) FROM okglass_order GROUP BY 1, 2, 3, 4;

CREATE TRIGGER okglass_order_day_tally_insert AFTER INSERT ON okglass_order BEGIN
  INSERT INTO okglass_order_day_tally (create_time, dept_id, status, exported, n)
    VALUES (substr(NEW.create_time, 1, 10) || ' 00:00:00', NEW.dept_id, NEW.status, NEW.exported, 1)
    ON CONFLICT (create_time, dept_id, status, exported) DO UPDATE SET n = n + 1;
END;

CREATE TRIGGER okglass_order_day_tally_delete AFTER DELETE ON okglass_order BEGIN
  UPDATE okglass_order_day_tally SET n = n - 1
    WHERE create_time = substr(OLD.create_time, 1, 10) || ' 00:00:00' AND dept_id = OLD.dept_id AND status = OLD.status AND exported = OLD.exported;
END;

CREATE TRIGGER okglass_order_day_tally_update AFTER UPDATE ON okglass_order
  WHEN substr(OLD.create_time, 1, 10) IS NOT substr(NEW.create_time, 1, 10) OR OLD.dept_id IS NOT NEW.dept_id OR OLD.status IS NOT NEW.status OR OLD.exported IS NOT NEW.exported
BEGIN
  UPDATE okglass_order_day_tally SET n = n - 1
    WHERE create_time = substr(OLD.create_time, 1, 10) || ' 00:00:00' AND dept_id = OLD.dept_id AND status = OLD.status AND exported = OLD.exported;
  INSERT INTO okglass_order_day_tally (create_time, dept_id, status, exported, n)
    VALUES (substr(NEW.create_time, 1, 10) || ' 00:00:00', NEW.dept_id, NEW.status, NEW.exported, 1)
    ON CONFLICT (create_time, dept_id, status, exported) DO UPDATE SET n = n + 1;
END;

CREATE TABLE custom_order_day_tally (
  create_time TEXT NOT NULL,
  dept_id BIGINT NOT NULL,
  status TEXT NOT NULL,
  exported INTEGER NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (create_time, dept_id, status, exported)
);
INSERT INTO custom_order_day_tally (create_time, dept_id, status, exported, n)
SELECT substr(create_time, 1, 10) || ' 00:00:00', dept_id, status, exported, COUNT(*) FROM custom_order GROUP BY 1, 2, 3, 4;

CREATE TRIGGER custom_order_day_tally_insert AFTER INSERT ON custom_order BEGIN
  INSERT INTO custom_order_day_tally (create_time, dept_id, status, exported, n)
    VALUES (substr(NEW.create_time, 1, 10) || ' 00:00:00', NEW.dept_id, NEW.status, NEW.exported, 1)
    ON CONFLICT (create_time, dept_id, status, exported) DO UPDATE SET n = n + 1;
END;

CREATE TRIGGER custom_order_day_tally_delete AFTER DELETE ON custom_order BEGIN
  UPDATE custom_order_day_tally SET n = n - 1
    WHERE create_time = substr(OLD.create_time, 1, 10) || ' 00:00:00' AND dept_id = OLD.dept_id AND status = OLD.status AND exported = OLD.exported;
END;

CREATE TRIGGER custom_order_day_tally_update AFTER UPDATE ON custom_order
  WHEN substr(OLD.create_time, 1, 10) IS NOT substr(NEW.create_time, 1, 10) OR OLD.dept_id IS NOT NEW.dept_id OR OLD.status IS NOT NEW.status OR OLD.exported IS NOT NEW.exported
BEGIN
  UPDATE custom_order_day_tally SET n = n - 1
    WHERE create_time = substr(OLD.create_time, 1, 10) || ' 00:00:00' AND dept_id = OLD.dept_id AND status = OLD.status AND exported = OLD.exported;
  INSERT INTO custom_order_day_tally (create_time, dept_id, status, exported, n)
    VALUES (substr(NEW.create_time, 1, 10) || ' 00:00:00', NEW.dept_id, NEW.status, NEW.exported, 1)
    ON CONFLICT (create_time, dept_id, status, exported) DO UPDATE SET n = n + 1;
END;

CREATE TABLE tiantong_order_day_tally (
  create_time TEXT NOT NULL,
  dept_id BIGINT NOT NULL,
  status TEXT NOT NULL,
  exported INTEGER NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (create_time, dept_id, status, exported)
);
INSERT INTO tiantong_order_day_tally (create_time, dept_id, status, exported, n)
SELECT substr(create_time, 1, 10) || ' 00:00:00', dept_id, status, exported, COUNT(*) FROM tiantong_order GROUP BY 1, 2, 3, 4;

CREATE TRIGGER tiantong_order_day_tally_insert AFTER INSERT ON tiantong_order BEGIN
  INSERT INTO tiantong_order_day_tally (create_time, dept_id, status, exported, n)
    VALUES (substr(NEW.create_time, 1, 10) || ' 00:00:00', NEW.dept_id, NEW.status, NEW.exported, 1)
    ON CONFLICT (create_time, dept_id, status, exported) DO UPDATE SET n = n + 1;
END;

CREATE TRIGGER tiantong_order_day_tally_delete AFTER DELETE ON tiantong_order BEGIN
  UPDATE tiantong_order_day_tally SET n = n - 1
    WHERE create_time = substr(OLD.create_time, 1, 10) || ' 00:00:00' AND dept_id = OLD.dept_id AND status = OLD.status AND exported = OLD.exported;
END;

CREATE TRIGGER tiantong_order_day_tally_update AFTER UPDATE ON tiantong_order
  WHEN substr(OLD.create_time, 1, 10) IS NOT substr(NEW.create_time, 1, 10) OR OLD.dept_id IS NOT NEW.dept_id OR OLD.status IS NOT NEW.status OR OLD.exported IS NOT NEW.exported
BEGIN
  UPDATE tiantong_order_day_tally SET n = n - 1
    WHERE create_time = substr(OLD.create_time, 1, 10) || ' 00:00:00' AND dept_id = OLD.dept_id AND status = OLD.status AND exported = OLD.exported;
  INSERT INTO tiantong_order_day_tally (create_time, dept_id, status, exported, n)
    VALUES (substr(NEW.create_time, 1, 10) || ' 00:00:00', NEW.dept_id, NEW.status, NEW.exported, 1)
    ON CONFLICT (create_time, dept_id, status, exported) DO UPDATE SET n = n + 1;
END;
