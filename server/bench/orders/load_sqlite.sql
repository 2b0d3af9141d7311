-- Bulk load for the list benchmark (SQLite): :rows OK-lens orders over the three seeded
-- franchise stores, one a minute from 2025-01-01, with the status mix of a running system.
-- The bench substitutes ROWS before running it.
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ROWS),
stores(slot, id, name) AS (
  SELECT 0, id, dept_name FROM sys_dept WHERE dept_name = '杭州西湖加盟店'
  UNION ALL SELECT 1, id, dept_name FROM sys_dept WHERE dept_name = '宁波海曙加盟店'
  UNION ALL SELECT 2, id, dept_name FROM sys_dept WHERE dept_name = '温州鹿城加盟店')
INSERT INTO okglass_order (order_id, dept_id, dept_name, create_by, order_type, customer_name,
  age, eye_side, shipping_address, contact_person, phone, sphere, cylinder, axis, reduction,
  positioning_arc, order_diameter, fk3_mm, afd_info, lens_type, notes, status, reject_reason,
  exported, create_time, modify_time)
SELECT 'BK' || printf('%09d', x), s.id, s.name, 0,
  CASE x % 3 WHEN 0 THEN 'afd' WHEN 1 THEN 'high' ELSE 'norm' END,
  '客户' || (x % 50000), 8 + x % 10, CASE x % 2 WHEN 0 THEN 'R' ELSE 'L' END,
  '浙江省杭州市测试路 ' || (x % 500) || ' 号', '联系人' || (x % 300),
  '13' || printf('%09d', (x * 7919) % 1000000000),
  -0.25 * (x % 24), -0.25 * (x % 8), x % 181, -0.25 * (1 + x % 16), 38 + 0.25 * (x % 41),
  9.6 + 0.1 * (x % 21), 42.0, CASE x % 3 WHEN 0 THEN '2档' ELSE '' END,
  CASE x % 3 WHEN 0 THEN 'AFD片' WHEN 1 THEN '高定片' ELSE '标定片' END, '',
  CASE WHEN x % 100 < 3 THEN 'pending' WHEN x % 100 < 5 THEN 'rejected'
       WHEN x % 100 < 8 THEN 'deleted' WHEN x % 100 < 20 THEN 'completed' ELSE 'confirmed' END,
  CASE WHEN x % 100 BETWEEN 3 AND 4 THEN '参数需复核' ELSE '' END,
  CASE WHEN x % 100 >= 8 AND x % 2 = 0 THEN 1 ELSE 0 END,
  datetime('2025-01-01 00:00:00', '+' || x || ' minutes'),
  datetime('2025-01-01 00:00:00', '+' || x || ' minutes')
FROM n JOIN stores s ON s.slot = x % 3;
ANALYZE;
