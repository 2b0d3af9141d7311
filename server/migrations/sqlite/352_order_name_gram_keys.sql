-- The name index carries each order's department, status and list keys, so that a name of one
-- pair of characters finds its orders in list order from the index alone. Triggers keep these
-- copies in the writing statement's transaction.
ALTER TABLE okglass_order_name_gram ADD COLUMN dept_id INTEGER NOT NULL DEFAULT 0;
ALTER TABLE okglass_order_name_gram ADD COLUMN status TEXT NOT NULL DEFAULT '';
ALTER TABLE okglass_order_name_gram ADD COLUMN status_priority INTEGER NOT NULL DEFAULT 0;
ALTER TABLE okglass_order_name_gram ADD COLUMN create_time TEXT NOT NULL DEFAULT '';
DELETE FROM okglass_order_name_gram WHERE order_ref NOT IN (SELECT id FROM okglass_order);
UPDATE okglass_order_name_gram SET dept_id = o.dept_id, status = o.status, status_priority = o.status_priority, create_time = o.create_time
  FROM okglass_order o WHERE o.id = okglass_order_name_gram.order_ref;
CREATE INDEX okglass_order_name_gram_order ON okglass_order_name_gram (order_ref);
CREATE TRIGGER okglass_order_name_gram_keys AFTER UPDATE ON okglass_order
  WHEN OLD.dept_id IS NOT NEW.dept_id OR OLD.status IS NOT NEW.status OR OLD.create_time IS NOT NEW.create_time
BEGIN
  UPDATE okglass_order_name_gram SET dept_id = NEW.dept_id, status = NEW.status, status_priority = NEW.status_priority, create_time = NEW.create_time
    WHERE order_ref = NEW.id;
END;
CREATE TRIGGER okglass_order_name_gram_gone AFTER DELETE ON okglass_order BEGIN
  DELETE FROM okglass_order_name_gram WHERE order_ref = OLD.id;
END;
ALTER TABLE custom_order_name_gram ADD COLUMN dept_id INTEGER NOT NULL DEFAULT 0;
ALTER TABLE custom_order_name_gram ADD COLUMN status TEXT NOT NULL DEFAULT '';
ALTER TABLE custom_order_name_gram ADD COLUMN status_priority INTEGER NOT NULL DEFAULT 0;
ALTER TABLE custom_order_name_gram ADD COLUMN create_time TEXT NOT NULL DEFAULT '';
DELETE FROM custom_order_name_gram WHERE order_ref NOT IN (SELECT id FROM custom_order);
UPDATE custom_order_name_gram SET dept_id = o.dept_id, status = o.status, status_priority = o.status_priority, create_time = o.create_time
  FROM custom_order o WHERE o.id = custom_order_name_gram.order_ref;
CREATE INDEX custom_order_name_gram_order ON custom_order_name_gram (order_ref);
CREATE TRIGGER custom_order_name_gram_keys AFTER UPDATE ON custom_order
  WHEN OLD.dept_id IS NOT NEW.dept_id OR OLD.status IS NOT NEW.status OR OLD.create_time IS NOT NEW.create_time
BEGIN
  UPDATE custom_order_name_gram SET dept_id = NEW.dept_id, status = NEW.status, status_priority = NEW.status_priority, create_time = NEW.create_time
    WHERE order_ref = NEW.id;
END;
CREATE TRIGGER custom_order_name_gram_gone AFTER DELETE ON custom_order BEGIN
  DELETE FROM custom_order_name_gram WHERE order_ref = OLD.id;
END;
ALTER TABLE tiantong_order_name_gram ADD COLUMN dept_id INTEGER NOT NULL DEFAULT 0;
ALTER TABLE tiantong_order_name_gram ADD COLUMN status TEXT NOT NULL DEFAULT '';
ALTER TABLE tiantong_order_name_gram ADD COLUMN status_priority INTEGER NOT NULL DEFAULT 0;
ALTER TABLE tiantong_order_name_gram ADD COLUMN create_time TEXT NOT NULL DEFAULT '';
DELETE FROM tiantong_order_name_gram WHERE order_ref NOT IN (SELECT id FROM tiantong_order);
UPDATE tiantong_order_name_gram SET dept_id = o.dept_id, status = o.status, status_priority = o.status_priority, create_time = o.create_time
  FROM tiantong_order o WHERE o.id = tiantong_order_name_gram.order_ref;
CREATE INDEX tiantong_order_name_gram_order ON tiantong_order_name_gram (order_ref);
CREATE TRIGGER tiantong_order_name_gram_keys AFTER UPDATE ON tiantong_order
  WHEN OLD.dept_id IS NOT NEW.dept_id OR OLD.status IS NOT NEW.status OR OLD.create_time IS NOT NEW.create_time
BEGIN
  UPDATE tiantong_order_name_gram SET dept_id = NEW.dept_id, status = NEW.status, status_priority = NEW.status_priority, create_time = NEW.create_time
    WHERE order_ref = NEW.id;
END;
CREATE TRIGGER tiantong_order_name_gram_gone AFTER DELETE ON tiantong_order BEGIN
  DELETE FROM tiantong_order_name_gram WHERE order_ref = OLD.id;
END;
