-- Times are stored as 'YYYY-MM-DD HH:MM:SS' text, whose byte order is their order in time. They
-- are compared as bytes: under the database's linguistic collation every comparison in a range
-- scan or a sort went through the C library's strcoll, a large part of reading a week's orders
-- or sorting a name's matches. The order of well-formed times is unchanged; the indexes on these
-- columns are rebuilt, and the triggers whose condition reads the time are made again.
DROP TRIGGER okglass_order_name_gram_keys ON okglass_order;
DROP TRIGGER custom_order_name_gram_keys ON custom_order;
DROP TRIGGER tiantong_order_name_gram_keys ON tiantong_order;
ALTER TABLE okglass_order ALTER COLUMN create_time TYPE TEXT COLLATE "C",
  ALTER COLUMN modify_time TYPE TEXT COLLATE "C";
ALTER TABLE custom_order ALTER COLUMN create_time TYPE TEXT COLLATE "C",
  ALTER COLUMN modify_time TYPE TEXT COLLATE "C";
ALTER TABLE tiantong_order ALTER COLUMN create_time TYPE TEXT COLLATE "C",
  ALTER COLUMN modify_time TYPE TEXT COLLATE "C";
ALTER TABLE okglass_order_name_gram ALTER COLUMN create_time TYPE TEXT COLLATE "C";
ALTER TABLE custom_order_name_gram ALTER COLUMN create_time TYPE TEXT COLLATE "C";
ALTER TABLE tiantong_order_name_gram ALTER COLUMN create_time TYPE TEXT COLLATE "C";
ALTER TABLE sys_oper_log ALTER COLUMN oper_time TYPE TEXT COLLATE "C";
ALTER TABLE sys_login_log ALTER COLUMN login_time TYPE TEXT COLLATE "C";
ALTER TABLE sys_user ALTER COLUMN last_login_time TYPE TEXT COLLATE "C";
CREATE TRIGGER okglass_order_name_gram_keys AFTER UPDATE ON okglass_order
  FOR EACH ROW WHEN (OLD.dept_id IS DISTINCT FROM NEW.dept_id OR OLD.status IS DISTINCT FROM NEW.status OR OLD.create_time IS DISTINCT FROM NEW.create_time)
  EXECUTE FUNCTION okglass_order_name_gram_keep();
CREATE TRIGGER custom_order_name_gram_keys AFTER UPDATE ON custom_order
  FOR EACH ROW WHEN (OLD.dept_id IS DISTINCT FROM NEW.dept_id OR OLD.status IS DISTINCT FROM NEW.status OR OLD.create_time IS DISTINCT FROM NEW.create_time)
  EXECUTE FUNCTION custom_order_name_gram_keep();
CREATE TRIGGER tiantong_order_name_gram_keys AFTER UPDATE ON tiantong_order
  FOR EACH ROW WHEN (OLD.dept_id IS DISTINCT FROM NEW.dept_id OR OLD.status IS DISTINCT FROM NEW.status OR OLD.create_time IS DISTINCT FROM NEW.create_time)
  EXECUTE FUNCTION tiantong_order_name_gram_keep();
-- A week is a small slice of years of orders: with the default hundred histogram buckets the
-- planner's guess for such a range swung tenfold between two samples, and so did its choice of
-- index for the week's page. Finer buckets on the range-filtered times keep the guess near the
-- true count. The new type took the columns' statistics, so they are gathered again now.
ALTER TABLE okglass_order ALTER COLUMN create_time SET STATISTICS 1000;
ALTER TABLE custom_order ALTER COLUMN create_time SET STATISTICS 1000;
ALTER TABLE tiantong_order ALTER COLUMN create_time SET STATISTICS 1000;
ALTER TABLE sys_oper_log ALTER COLUMN oper_time SET STATISTICS 1000;
ALTER TABLE sys_login_log ALTER COLUMN login_time SET STATISTICS 1000;
ANALYZE okglass_order, custom_order, tiantong_order, okglass_order_name_gram,
  custom_order_name_gram, tiantong_order_name_gram, sys_oper_log, sys_login_log, sys_user;
