-- Bulk load of the list benchmark (PostgreSQL): @ROWS@ orders of each kind over the three seeded
-- franchise stores, one a minute from 2025-01-01, with the status mix of a running system and
-- Chinese customer names of two and three characters; then the name index and the history of
-- those orders, and @LOGROWS@ operation-log and sign-in-log rows. The bench substitutes @ROWS@ and @LOGROWS@.

INSERT INTO okglass_order (order_id, dept_id, dept_name, create_by, order_type, customer_name,
  age, eye_side, shipping_address, contact_person, phone, sphere, cylinder, axis, reduction,
  positioning_arc, order_diameter, fk3_mm, afd_info, lens_type, notes, status, reject_reason,
  exported, create_time, modify_time)
SELECT 'BK' || lpad((x)::text, 9, '0'), s.id, s.dept_name, 0,
  CASE x % 3 WHEN 0 THEN 'afd' WHEN 1 THEN 'high' ELSE 'norm' END,
  substr('王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹', x % 30 + 1, 1) || substr('伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉萍红娥玲芬燕彬鹏辉建国文斌宇浩凯健俊帆帅旭宁龙欣佳琪雪梅慧晶莉婷萌颖倩', (x / 30) % 60 + 1, 1) ||
    CASE WHEN x % 3 = 0 THEN '' ELSE substr('伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉萍红娥玲芬燕彬鹏辉建国文斌宇浩凯健俊帆帅旭宁龙欣佳琪雪梅慧晶莉婷萌颖倩', (x / 1800) % 60 + 1, 1) END,
  8 + x % 10, CASE x % 2 WHEN 0 THEN 'R' ELSE 'L' END,
  '浙江省杭州市测试路 ' || (x % 500) || ' 号', '联系人' || (x % 300), '13' || lpad(((x::bigint * 7919) % 1000000000)::text, 9, '0'),
  -0.25 * (x % 24), -0.25 * (x % 8), x % 181, -0.25 * (1 + x % 16), 38 + 0.25 * (x % 41),
  9.6 + 0.1 * (x % 21), 42.0, CASE x % 3 WHEN 0 THEN '2档' ELSE '' END,
  CASE x % 3 WHEN 0 THEN 'AFD片' WHEN 1 THEN '高定片' ELSE '标定片' END, '',
  CASE WHEN x % 100 < 3 THEN 'pending' WHEN x % 100 < 5 THEN 'rejected'
       WHEN x % 100 < 8 THEN 'deleted' WHEN x % 100 < 20 THEN 'completed' ELSE 'confirmed' END,
  CASE WHEN x % 100 BETWEEN 3 AND 4 THEN '参数需复核' ELSE '' END,
  CASE WHEN x % 100 >= 8 AND x % 2 = 0 THEN 1 ELSE 0 END,
  to_char(timestamp '2025-01-01 00:00:00' + x * interval '1 minute', 'YYYY-MM-DD HH24:MI:SS'),
  to_char(timestamp '2025-01-01 00:00:00' + x * interval '1 minute', 'YYYY-MM-DD HH24:MI:SS')
FROM generate_series(1, @ROWS@) AS x
JOIN (SELECT row_number() OVER (ORDER BY id) - 1 AS slot, id, dept_name FROM sys_dept
      WHERE dept_name IN ('杭州西湖加盟店', '宁波海曙加盟店', '温州鹿城加盟店')) s
  ON s.slot = x % 3;

INSERT INTO custom_order (order_id, dept_id, dept_name, create_by, product_name, product_series,
  refractive_index, shipping_address, contact_person, phone, customer_name, right_eye_sphere,
  left_eye_sphere, notes, status, reject_reason, exported, create_time, modify_time)
SELECT 'BC' || lpad((x)::text, 9, '0'), s.id, s.dept_name, 0,
  CASE x % 4 WHEN 0 THEN '控焦星-周边离焦' WHEN 1 THEN '渐进多焦点' WHEN 2 THEN '单光非球面'
       ELSE '防蓝光单光' END,
  '1.60 MR-8', 1.6, '浙江省杭州市测试路 ' || (x % 500) || ' 号', '联系人' || (x % 300), '13' || lpad(((x::bigint * 7919) % 1000000000)::text, 9, '0'),
  substr('王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹', x % 30 + 1, 1) || substr('伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉萍红娥玲芬燕彬鹏辉建国文斌宇浩凯健俊帆帅旭宁龙欣佳琪雪梅慧晶莉婷萌颖倩', (x / 30) % 60 + 1, 1) ||
    CASE WHEN x % 3 = 0 THEN '' ELSE substr('伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉萍红娥玲芬燕彬鹏辉建国文斌宇浩凯健俊帆帅旭宁龙欣佳琪雪梅慧晶莉婷萌颖倩', (x / 1800) % 60 + 1, 1) END,
  -0.25 * (x % 24), -0.25 * (x % 20), '',
  CASE WHEN x % 100 < 3 THEN 'pending' WHEN x % 100 < 5 THEN 'rejected'
       WHEN x % 100 < 8 THEN 'deleted' WHEN x % 100 < 20 THEN 'completed' ELSE 'confirmed' END,
  CASE WHEN x % 100 BETWEEN 3 AND 4 THEN '参数需复核' ELSE '' END,
  CASE WHEN x % 100 >= 8 AND x % 2 = 0 THEN 1 ELSE 0 END,
  to_char(timestamp '2025-01-01 00:00:00' + x * interval '1 minute', 'YYYY-MM-DD HH24:MI:SS'),
  to_char(timestamp '2025-01-01 00:00:00' + x * interval '1 minute', 'YYYY-MM-DD HH24:MI:SS')
FROM generate_series(1, @ROWS@) AS x
JOIN (SELECT row_number() OVER (ORDER BY id) - 1 AS slot, id, dept_name FROM sys_dept
      WHERE dept_name IN ('杭州西湖加盟店', '宁波海曙加盟店', '温州鹿城加盟店')) s
  ON s.slot = x % 3;

INSERT INTO tiantong_order (order_id, dept_id, dept_name, create_by, customer_name, phone, gender,
  age, fitting_institution, right_eye_lens_type, left_eye_lens_type, right_eye_ac, left_eye_ac,
  status, reject_reason, exported, create_time, modify_time)
SELECT 'BT' || lpad((x)::text, 9, '0'), s.id, s.dept_name, 0,
  substr('王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹', x % 30 + 1, 1) || substr('伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉萍红娥玲芬燕彬鹏辉建国文斌宇浩凯健俊帆帅旭宁龙欣佳琪雪梅慧晶莉婷萌颖倩', (x / 30) % 60 + 1, 1) ||
    CASE WHEN x % 3 = 0 THEN '' ELSE substr('伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉萍红娥玲芬燕彬鹏辉建国文斌宇浩凯健俊帆帅旭宁龙欣佳琪雪梅慧晶莉婷萌颖倩', (x / 1800) % 60 + 1, 1) END,
  '13' || lpad(((x::bigint * 7919) % 1000000000)::text, 9, '0'), CASE x % 2 WHEN 0 THEN '男' ELSE '女' END, 8 + x % 10, s.dept_name,
  CASE x % 3 WHEN 0 THEN '普通常规片' WHEN 1 THEN '散光片' ELSE '优化常规片' END,
  CASE (x / 3) % 3 WHEN 0 THEN '普通常规片' WHEN 1 THEN '散光片' ELSE '优化常规片' END,
  '42.00', '42.25',
  CASE WHEN x % 100 < 3 THEN 'pending' WHEN x % 100 < 5 THEN 'rejected'
       WHEN x % 100 < 8 THEN 'deleted' WHEN x % 100 < 20 THEN 'completed' ELSE 'confirmed' END,
  CASE WHEN x % 100 BETWEEN 3 AND 4 THEN '参数需复核' ELSE '' END,
  CASE WHEN x % 100 >= 8 AND x % 2 = 0 THEN 1 ELSE 0 END,
  to_char(timestamp '2025-01-01 00:00:00' + x * interval '1 minute', 'YYYY-MM-DD HH24:MI:SS'),
  to_char(timestamp '2025-01-01 00:00:00' + x * interval '1 minute', 'YYYY-MM-DD HH24:MI:SS')
FROM generate_series(1, @ROWS@) AS x
JOIN (SELECT row_number() OVER (ORDER BY id) - 1 AS slot, id, dept_name FROM sys_dept
      WHERE dept_name IN ('杭州西湖加盟店', '宁波海曙加盟店', '温州鹿城加盟店')) s
  ON s.slot = x % 3;

-- The name index, as the server keeps it for the orders it writes (the seeded orders have theirs).
INSERT INTO okglass_order_name_gram (field, gram, order_ref)
SELECT DISTINCT 'customer_name', substr(name, k, 2), id
FROM (SELECT id, translate(customer_name, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') AS name
      FROM okglass_order WHERE customer_name <> '') o,
     generate_series(1, char_length(o.name)) AS k
ON CONFLICT DO NOTHING;
INSERT INTO custom_order_name_gram (field, gram, order_ref)
SELECT DISTINCT 'customer_name', substr(name, k, 2), id
FROM (SELECT id, translate(customer_name, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') AS name
      FROM custom_order WHERE customer_name <> '') o,
     generate_series(1, char_length(o.name)) AS k
ON CONFLICT DO NOTHING;
INSERT INTO custom_order_name_gram (field, gram, order_ref)
SELECT DISTINCT 'product_name', substr(name, k, 2), id
FROM (SELECT id, translate(product_name, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') AS name
      FROM custom_order WHERE product_name <> '') o,
     generate_series(1, char_length(o.name)) AS k
ON CONFLICT DO NOTHING;
INSERT INTO tiantong_order_name_gram (field, gram, order_ref)
SELECT DISTINCT 'customer_name', substr(name, k, 2), id
FROM (SELECT id, translate(customer_name, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') AS name
      FROM tiantong_order WHERE customer_name <> '') o,
     generate_series(1, char_length(o.name)) AS k
ON CONFLICT DO NOTHING;

-- The orders' history, about three events each as a running system has them: the creation;
-- a correction of every fifth; the review of all but the pending ones (rejected, deleted or
-- confirmed); the export of the exported ones; the operator's completion of the completed ones.
CREATE TEMP TABLE bench_order AS
SELECT 'okglass' AS kind, id, substr(order_id, 3)::bigint AS x, dept_id, dept_name, status, exported, create_time FROM okglass_order WHERE order_id LIKE 'B%'
UNION ALL SELECT 'custom' AS kind, id, substr(order_id, 3)::bigint AS x, dept_id, dept_name, status, exported, create_time FROM custom_order WHERE order_id LIKE 'B%'
UNION ALL SELECT 'tiantong' AS kind, id, substr(order_id, 3)::bigint AS x, dept_id, dept_name, status, exported, create_time FROM tiantong_order WHERE order_id LIKE 'B%';
INSERT INTO order_event (kind, order_key, event_time, action, status, user_id, user_name,
  nick_name, dept_id, dept_name, reason, changes, order_dept_id, feed_version)
SELECT kind, id, event_time, action, status, 0, user_name, nick_name, actor_dept, actor_dept_name,
  reason, changes, order_dept,
  1000 + ROW_NUMBER() OVER (PARTITION BY order_dept, kind ORDER BY event_time, id, step)
FROM (
  SELECT kind, id, dept_id AS order_dept, create_time AS event_time, 1 AS step, 'created' AS action, 'pending' AS status,
    'clerk' || (x % 50) AS user_name, '店员' AS nick_name, dept_id AS actor_dept,
    dept_name AS actor_dept_name, NULL AS reason, '[]' AS changes
  FROM bench_order
  UNION ALL
  SELECT kind, id, dept_id AS order_dept, to_char(create_time::timestamp + interval '10 minutes', 'YYYY-MM-DD HH24:MI:SS'), 2, 'edited', 'pending', 'clerk' || (x % 50), '店员', dept_id,
    dept_name, NULL, '[{"field":"notes","old":null,"new":"复核后修改"}]'
  FROM bench_order WHERE x % 5 = 0
  UNION ALL
  SELECT kind, id, dept_id AS order_dept, to_char(create_time::timestamp + interval '1 hours', 'YYYY-MM-DD HH24:MI:SS'),
    3, CASE status WHEN 'rejected' THEN 'rejected' WHEN 'deleted' THEN 'deleted' ELSE 'confirmed' END,
    CASE status WHEN 'completed' THEN 'confirmed' ELSE status END, 'reviewer', '审核专员', 0, '审核部',
    CASE status WHEN 'rejected' THEN '参数需复核' END, '[]'
  FROM bench_order WHERE status <> 'pending'
  UNION ALL
  SELECT kind, id, dept_id AS order_dept, to_char(create_time::timestamp + interval '2 hours', 'YYYY-MM-DD HH24:MI:SS'), 4, 'exported', CASE status WHEN 'completed' THEN 'confirmed' ELSE status END, 'reviewer', '审核专员', 0,
    '审核部', NULL, '[]'
  FROM bench_order WHERE exported = 1
  UNION ALL
  SELECT kind, id, dept_id AS order_dept, to_char(create_time::timestamp + interval '3 hours', 'YYYY-MM-DD HH24:MI:SS'), 5, 'statusSet', 'completed', '', '命令行', 0, '', NULL, '[]'
  FROM bench_order WHERE status = 'completed'
) e
ORDER BY kind, id, step;
DROP TABLE bench_order;

-- The shipments as a running system has them: every exported, confirmed order shipped five days
-- after it was made and received three days later, except one in 200 still waiting for the
-- maker and one in 200 for the store (x % 200 = 40 and 42), all long past their days; the
-- waits of the other exported orders start at their export.
UPDATE okglass_order SET ship_since = to_char(create_time::timestamp + interval '2 hours', 'YYYY-MM-DD HH24:MI:SS')
WHERE order_id LIKE 'B%' AND exported = 1;
UPDATE okglass_order SET ship_state = CASE WHEN CAST(substr(order_id, 3) AS INTEGER) % 200 = 42 THEN 1 ELSE 2 END,
  ship_since = to_char(create_time::timestamp + interval '5 days', 'YYYY-MM-DD'), courier = '顺丰',
  tracking_no = 'SF' || substr(order_id, 3), shipped_date = to_char(create_time::timestamp + interval '5 days', 'YYYY-MM-DD'),
  shipped_by = '审核专员',
  received_time = CASE WHEN CAST(substr(order_id, 3) AS INTEGER) % 200 = 42 THEN '' ELSE to_char(create_time::timestamp + interval '8 days', 'YYYY-MM-DD HH24:MI:SS') END,
  received_by = CASE WHEN CAST(substr(order_id, 3) AS INTEGER) % 200 = 42 THEN '' ELSE '店员' END
WHERE order_id LIKE 'B%' AND exported = 1 AND status = 'confirmed' AND CAST(substr(order_id, 3) AS INTEGER) % 200 <> 40;
UPDATE custom_order SET ship_since = to_char(create_time::timestamp + interval '2 hours', 'YYYY-MM-DD HH24:MI:SS')
WHERE order_id LIKE 'B%' AND exported = 1;
UPDATE custom_order SET ship_state = CASE WHEN CAST(substr(order_id, 3) AS INTEGER) % 200 = 42 THEN 1 ELSE 2 END,
  ship_since = to_char(create_time::timestamp + interval '5 days', 'YYYY-MM-DD'), courier = '顺丰',
  tracking_no = 'SF' || substr(order_id, 3), shipped_date = to_char(create_time::timestamp + interval '5 days', 'YYYY-MM-DD'),
  shipped_by = '审核专员',
  received_time = CASE WHEN CAST(substr(order_id, 3) AS INTEGER) % 200 = 42 THEN '' ELSE to_char(create_time::timestamp + interval '8 days', 'YYYY-MM-DD HH24:MI:SS') END,
  received_by = CASE WHEN CAST(substr(order_id, 3) AS INTEGER) % 200 = 42 THEN '' ELSE '店员' END
WHERE order_id LIKE 'B%' AND exported = 1 AND status = 'confirmed' AND CAST(substr(order_id, 3) AS INTEGER) % 200 <> 40;
UPDATE tiantong_order SET ship_since = to_char(create_time::timestamp + interval '2 hours', 'YYYY-MM-DD HH24:MI:SS')
WHERE order_id LIKE 'B%' AND exported = 1;
UPDATE tiantong_order SET ship_state = CASE WHEN CAST(substr(order_id, 3) AS INTEGER) % 200 = 42 THEN 1 ELSE 2 END,
  ship_since = to_char(create_time::timestamp + interval '5 days', 'YYYY-MM-DD'), courier = '顺丰',
  tracking_no = 'SF' || substr(order_id, 3), shipped_date = to_char(create_time::timestamp + interval '5 days', 'YYYY-MM-DD'),
  shipped_by = '审核专员',
  received_time = CASE WHEN CAST(substr(order_id, 3) AS INTEGER) % 200 = 42 THEN '' ELSE to_char(create_time::timestamp + interval '8 days', 'YYYY-MM-DD HH24:MI:SS') END,
  received_by = CASE WHEN CAST(substr(order_id, 3) AS INTEGER) % 200 = 42 THEN '' ELSE '店员' END
WHERE order_id LIKE 'B%' AND exported = 1 AND status = 'confirmed' AND CAST(substr(order_id, 3) AS INTEGER) % 200 <> 40;

-- The bulk updates above leave the few waiting orders' entries spread one to a page of their
-- indexes, a shape no running system has (its waits start and end in time order, so whole pages
-- empty and are reused): those indexes are built again as a running system has them.
REINDEX INDEX okglass_order_waiting;
REINDEX INDEX okglass_order_dept_waiting;
REINDEX INDEX custom_order_waiting;
REINDEX INDEX custom_order_dept_waiting;
REINDEX INDEX tiantong_order_waiting;
REINDEX INDEX tiantong_order_dept_waiting;

-- Log rows spread over a year.
INSERT INTO sys_oper_log (title, business_type, method, request_method, operator_type, oper_name,
  dept_id, dept_name, oper_url, oper_ip, oper_location, oper_param, json_result, status,
  error_msg, oper_time)
SELECT CASE x % 4 WHEN 0 THEN '用户管理' WHEN 1 THEN '岗位管理' WHEN 2 THEN 'OK镜订单' ELSE '字典管理' END,
  0, 'api/v1/system/post/edit',
  CASE x % 3 WHEN 0 THEN 'POST' WHEN 1 THEN 'PUT' ELSE 'DELETE' END, 1, 'clerk' || (x % 50), 1,
  '总部', '/api/v1/system/post/edit', '10.0.' || (x % 200) || '.' || (x % 250), '内网IP',
  '{"postId":' || x || ',"postName":"岗位' || x || '"}', '{"code":0,"message":"操作成功"}',
  x % 2, '', to_char(timestamp '2025-01-01 00:00:00' + x * interval '30 seconds', 'YYYY-MM-DD HH24:MI:SS')
FROM generate_series(1, @LOGROWS@) AS x;
INSERT INTO sys_login_log (login_name, ipaddr, login_location, browser, os, status, msg,
  login_time, module)
SELECT 'clerk' || (x % 50), '10.0.' || (x % 200) || '.' || (x % 250), '内网IP', 'Chrome',
  'Windows 10', x % 2, CASE x % 2 WHEN 1 THEN '登录成功' ELSE '用户名或密码错误' END,
  to_char(timestamp '2025-01-01 00:00:00' + x * interval '30 seconds', 'YYYY-MM-DD HH24:MI:SS'), '系统后台'
FROM generate_series(1, @LOGROWS@) AS x;

-- The change feed as a long-running system leaves it: each department and kind's counter at its
-- last event (the events above are numbered per department and kind in time order, above the
-- demonstration orders' counters).
INSERT INTO order_change (dept_id, kind, version)
SELECT order_dept_id, kind, MAX(feed_version) FROM order_event WHERE order_dept_id <> 0
GROUP BY order_dept_id, kind
ON CONFLICT (dept_id, kind) DO UPDATE SET version = excluded.version;

ANALYZE;
