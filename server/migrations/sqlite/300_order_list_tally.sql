-- How many orders each combination of department, status, export mark and the kind's own
-- list keys holds. Triggers keep these rows in the writing statement's transaction, so a list
-- whose filters name only these columns reads its exact total from a few small rows instead of
-- counting the orders.

CREATE TABLE okglass_order_tally (
  dept_id BIGINT NOT NULL,
  dept_name TEXT NOT NULL,
  status TEXT NOT NULL,
  exported INTEGER NOT NULL,
  order_type TEXT NOT NULL,
  lens_type TEXT NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (dept_id, dept_name, status, exported, order_type, lens_type)
);
INSERT INTO okglass_order_tally (dept_id, dept_name, status, exported, order_type, lens_type, n)
SELECT dept_id, dept_name, status, exported, order_type, lens_type, COUNT(*) FROM okglass_order GROUP BY dept_id, dept_name, status, exported, order_type, lens_type;

CREATE TRIGGER okglass_order_tally_insert AFTER INSERT ON okglass_order BEGIN
  INSERT INTO okglass_order_tally (dept_id, dept_name, status, exported, order_type, lens_type, n)
    VALUES (NEW.dept_id, NEW.dept_name, NEW.status, NEW.exported, NEW.order_type, NEW.lens_type, 1)
    ON CONFLICT (dept_id, dept_name, status, exported, order_type, lens_type) DO UPDATE SET n = n + 1;
END;

CREATE TRIGGER okglass_order_tally_delete AFTER DELETE ON okglass_order BEGIN
  UPDATE okglass_order_tally SET n = n - 1
    WHERE dept_id = OLD.dept_id AND dept_name = OLD.dept_name AND status = OLD.status AND exported = OLD.exported AND order_type = OLD.order_type AND lens_type = OLD.lens_type;
END;

CREATE TRIGGER okglass_order_tally_update AFTER UPDATE ON okglass_order
  WHEN OLD.dept_id IS NOT NEW.dept_id OR OLD.dept_name IS NOT NEW.dept_name OR OLD.status IS NOT NEW.status OR OLD.exported IS NOT NEW.exported OR OLD.order_type IS NOT NEW.order_type OR OLD.lens_type IS NOT NEW.lens_type
BEGIN
  UPDATE okglass_order_tally SET n = n - 1
    WHERE dept_id = OLD.dept_id AND dept_name = OLD.dept_name AND status = OLD.status AND exported = OLD.exported AND order_type = OLD.order_type AND lens_type = OLD.lens_type;
  INSERT INTO okglass_order_tally (dept_id, dept_name, status, exported, order_type, lens_type, n)
    VALUES (NEW.dept_id, NEW.dept_name, NEW.status, NEW.exported, NEW.order_type, NEW.lens_type, 1)
    ON CONFLICT (dept_id, dept_name, status, exported, order_type, lens_type) DO UPDATE SET n = n + 1;
END;

CREATE TABLE custom_order_tally (
  dept_id BIGINT NOT NULL,
  dept_name TEXT NOT NULL,
  status TEXT NOT NULL,
  exported INTEGER NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (dept_id, dept_name, status, exported)
);
INSERT INTO custom_order_tally (dept_id, dept_name, status, exported, n)
SELECT dept_id, dept_name, status, exported, COUNT(*) FROM custom_order GROUP BY dept_id, dept_name, status, exported;

CREATE TRIGGER custom_order_tally_insert AFTER INSERT ON custom_order BEGIN
  INSERT INTO custom_order_tally (dept_id, dept_name, status, exported, n)
    VALUES (NEW.dept_id, NEW.dept_name, NEW.status, NEW.exported, 1)
    ON CONFLICT (dept_id, dept_name, status, exported) DO UPDATE SET n = n + 1;
END;

CREATE TRIGGER custom_order_tally_delete AFTER DELETE ON custom_order BEGIN
  UPDATE custom_order_tally SET n = n - 1
    WHERE dept_id = OLD.dept_id AND dept_name = OLD.dept_name AND status = OLD.status AND exported = OLD.exported;
END;

CREATE TRIGGER custom_order_tally_update AFTER UPDATE ON custom_order
  WHEN OLD.dept_id IS NOT NEW.dept_id OR OLD.dept_name IS NOT NEW.dept_name OR OLD.status IS NOT NEW.status OR OLD.exported IS NOT NEW.exported
BEGIN
  UPDATE custom_order_tally SET n = n - 1
    WHERE dept_id = OLD.dept_id AND dept_name = OLD.dept_name AND status = OLD.status AND exported = OLD.exported;
  INSERT INTO custom_order_tally (dept_id, dept_name, status, exported, n)
    VALUES (NEW.dept_id, NEW.dept_name, NEW.status, NEW.exported, 1)
    ON CONFLICT (dept_id, dept_name, status, exported) DO UPDATE SET n = n + 1;
END;

CREATE TABLE tiantong_order_tally (
  dept_id BIGINT NOT NULL,
  dept_name TEXT NOT NULL,
  status TEXT NOT NULL,
  exported INTEGER NOT NULL,
  right_eye_lens_type TEXT NOT NULL,
  left_eye_lens_type TEXT NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (dept_id, dept_name, status, exported, right_eye_lens_type, left_eye_lens_type)
);
INSERT INTO tiantong_order_tally (dept_id, dept_name, status, exported, right_eye_lens_type, left_eye_lens_type, n)
SELECT dept_id, dept_name, status, exported, COALESCE(right_eye_lens_type, ''), COALESCE(left_eye_lens_type, ''), COUNT(*) FROM tiantong_order GROUP BY dept_id, dept_name, status, exported, COALESCE(right_eye_lens_type, ''), COALESCE(left_eye_lens_type, '');

CREATE TRIGGER tiantong_order_tally_insert AFTER INSERT ON tiantong_order BEGIN
  INSERT INTO tiantong_order_tally (dept_id, dept_name, status, exported, right_eye_lens_type, left_eye_lens_type, n)
    VALUES (NEW.dept_id, NEW.dept_name, NEW.status, NEW.exported, COALESCE(NEW.right_eye_lens_type, ''), COALESCE(NEW.left_eye_lens_type, ''), 1)
    ON CONFLICT (dept_id, dept_name, status, exported, right_eye_lens_type, left_eye_lens_type) DO UPDATE SET n = n + 1;
END;

CREATE TRIGGER tiantong_order_tally_delete AFTER DELETE ON tiantong_order BEGIN
  UPDATE tiantong_order_tally SET n = n - 1
    WHERE dept_id = OLD.dept_id AND dept_name = OLD.dept_name AND status = OLD.status AND exported = OLD.exported AND right_eye_lens_type = COALESCE(OLD.right_eye_lens_type, '') AND left_eye_lens_type = COALESCE(OLD.left_eye_lens_type, '');
END;

CREATE TRIGGER tiantong_order_tally_update AFTER UPDATE ON tiantong_order
  WHEN OLD.dept_id IS NOT NEW.dept_id OR OLD.dept_name IS NOT NEW.dept_name OR OLD.status IS NOT NEW.status OR OLD.exported IS NOT NEW.exported OR OLD.right_eye_lens_type IS NOT NEW.right_eye_lens_type OR OLD.left_eye_lens_type IS NOT NEW.left_eye_lens_type
BEGIN
  UPDATE tiantong_order_tally SET n = n - 1
    WHERE dept_id = OLD.dept_id AND dept_name = OLD.dept_name AND status = OLD.status AND exported = OLD.exported AND right_eye_lens_type = COALESCE(OLD.right_eye_lens_type, '') AND left_eye_lens_type = COALESCE(OLD.left_eye_lens_type, '');
  INSERT INTO tiantong_order_tally (dept_id, dept_name, status, exported, right_eye_lens_type, left_eye_lens_type, n)
    VALUES (NEW.dept_id, NEW.dept_name, NEW.status, NEW.exported, COALESCE(NEW.right_eye_lens_type, ''), COALESCE(NEW.left_eye_lens_type, ''), 1)
    ON CONFLICT (dept_id, dept_name, status, exported, right_eye_lens_type, left_eye_lens_type) DO UPDATE SET n = n + 1;
END;
