-- The name index carries each order's department, status and list keys, so that a name of one
-- pair of characters finds its orders in list order from the index alone. Triggers keep these
-- copies in the writing statement's transaction.
ALTER TABLE okglass_order_name_gram ADD COLUMN dept_id BIGINT NOT NULL DEFAULT 0,
  ADD COLUMN status TEXT NOT NULL DEFAULT '', ADD COLUMN status_priority INTEGER NOT NULL DEFAULT 0,
  ADD COLUMN create_time TEXT NOT NULL DEFAULT '';
DELETE FROM okglass_order_name_gram g WHERE NOT EXISTS (SELECT 1 FROM okglass_order o WHERE o.id = g.order_ref);
UPDATE okglass_order_name_gram g SET dept_id = o.dept_id, status = o.status, status_priority = o.status_priority, create_time = o.create_time
  FROM okglass_order o WHERE o.id = g.order_ref;
CREATE INDEX okglass_order_name_gram_order ON okglass_order_name_gram (order_ref);
CREATE FUNCTION okglass_order_name_gram_keep() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'DELETE' THEN
    DELETE FROM okglass_order_name_gram WHERE order_ref = OLD.id;
  ELSE
    UPDATE okglass_order_name_gram SET dept_id = NEW.dept_id, status = NEW.status, status_priority = NEW.status_priority, create_time = NEW.create_time
      WHERE order_ref = NEW.id;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER okglass_order_name_gram_gone AFTER DELETE ON okglass_order
  FOR EACH ROW EXECUTE FUNCTION okglass_order_name_gram_keep();
CREATE TRIGGER okglass_order_name_gram_keys AFTER UPDATE ON okglass_order
  FOR EACH ROW WHEN (OLD.dept_id IS DISTINCT FROM NEW.dept_id OR OLD.status IS DISTINCT FROM NEW.status OR OLD.create_time IS DISTINCT FROM NEW.create_time)
  EXECUTE FUNCTION okglass_order_name_gram_keep();
ALTER TABLE custom_order_name_gram ADD COLUMN dept_id BIGINT NOT NULL DEFAULT 0,
  ADD COLUMN status TEXT NOT NULL DEFAULT '', ADD COLUMN status_priority INTEGER NOT NULL DEFAULT 0,
  ADD COLUMN create_time TEXT NOT NULL DEFAULT '';
DELETE FROM custom_order_name_gram g WHERE NOT EXISTS (SELECT 1 FROM custom_order o WHERE o.id = g.order_ref);
UPDATE custom_order_name_gram g SET dept_id = o.dept_id, status = o.status, status_priority = o.status_priority, create_time = o.create_time
  FROM custom_order o WHERE o.id = g.order_ref;
CREATE INDEX custom_order_name_gram_order ON custom_order_name_gram (order_ref);
CREATE FUNCTION custom_order_name_gram_keep() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'DELETE' THEN
    DELETE FROM custom_order_name_gram WHERE order_ref = OLD.id;
  ELSE
    UPDATE custom_order_name_gram SET dept_id = NEW.dept_id, status = NEW.status, status_priority = NEW.status_priority, create_time = NEW.create_time
      WHERE order_ref = NEW.id;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER custom_order_name_gram_gone AFTER DELETE ON custom_order
  FOR EACH ROW EXECUTE FUNCTION custom_order_name_gram_keep();
CREATE TRIGGER custom_order_name_gram_keys AFTER UPDATE ON custom_order
  FOR EACH ROW WHEN (OLD.dept_id IS DISTINCT FROM NEW.dept_id OR OLD.status IS DISTINCT FROM NEW.status OR OLD.create_time IS DISTINCT FROM NEW.create_time)
  EXECUTE FUNCTION custom_order_name_gram_keep();
ALTER TABLE tiantong_order_name_gram ADD COLUMN dept_id BIGINT NOT NULL DEFAULT 0,
  ADD COLUMN status TEXT NOT NULL DEFAULT '', ADD COLUMN status_priority INTEGER NOT NULL DEFAULT 0,
  ADD COLUMN create_time TEXT NOT NULL DEFAULT '';
DELETE FROM tiantong_order_name_gram g WHERE NOT EXISTS (SELECT 1 FROM tiantong_order o WHERE o.id = g.order_ref);
UPDATE tiantong_order_name_gram g SET dept_id = o.dept_id, status = o.status, status_priority = o.status_priority, create_time = o.create_time
  FROM tiantong_order o WHERE o.id = g.order_ref;
CREATE INDEX tiantong_order_name_gram_order ON tiantong_order_name_gram (order_ref);
CREATE FUNCTION tiantong_order_name_gram_keep() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'DELETE' THEN
    DELETE FROM tiantong_order_name_gram WHERE order_ref = OLD.id;
  ELSE
    UPDATE tiantong_order_name_gram SET dept_id = NEW.dept_id, status = NEW.status, status_priority = NEW.status_priority, create_time = NEW.create_time
      WHERE order_ref = NEW.id;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER tiantong_order_name_gram_gone AFTER DELETE ON tiantong_order
  FOR EACH ROW EXECUTE FUNCTION tiantong_order_name_gram_keep();
CREATE TRIGGER tiantong_order_name_gram_keys AFTER UPDATE ON tiantong_order
  FOR EACH ROW WHEN (OLD.dept_id IS DISTINCT FROM NEW.dept_id OR OLD.status IS DISTINCT FROM NEW.status OR OLD.create_time IS DISTINCT FROM NEW.create_time)
  EXECUTE FUNCTION tiantong_order_name_gram_keep();
