-- The history of every order: one row per event (created, created from an earlier order,
-- edited, resubmitted, rejected, confirmed, exported, deleted, status set by the operator),
-- written in the transaction of the change itself. The account, its nickname and department are
-- kept as they were at the time of the event. `changes` is a JSON array of the edited fields,
-- {field, old, new}, with the record's JSON keys and values.
CREATE TABLE order_event (
  id BIGSERIAL PRIMARY KEY,
  kind TEXT NOT NULL,
  order_key BIGINT NOT NULL,
  event_time TEXT COLLATE "C" NOT NULL,
  action TEXT NOT NULL,
  status TEXT NOT NULL,
  user_id BIGINT NOT NULL DEFAULT 0,
  user_name TEXT NOT NULL DEFAULT '',
  nick_name TEXT NOT NULL DEFAULT '',
  dept_id BIGINT NOT NULL DEFAULT 0,
  dept_name TEXT NOT NULL DEFAULT '',
  reason TEXT,
  from_key BIGINT,
  from_order_id TEXT,
  changes TEXT NOT NULL DEFAULT '[]'
);
-- One order's history is one range of this index, already in its order.
CREATE INDEX order_event_order ON order_event (kind, order_key, event_time, id);

-- Every order there is gets its creation, at its creation time, by the account that created it.
INSERT INTO order_event (kind, order_key, event_time, action, status, user_id, user_name,
  nick_name, dept_id, dept_name)
SELECT 'okglass', o.id, o.create_time, 'created', 'pending', o.create_by,
  COALESCE(u.user_name, ''), COALESCE(u.user_nickname, ''), o.dept_id, o.dept_name
FROM okglass_order o LEFT JOIN sys_user u ON u.id = o.create_by ORDER BY o.id;
INSERT INTO order_event (kind, order_key, event_time, action, status, user_id, user_name,
  nick_name, dept_id, dept_name)
SELECT 'custom', o.id, o.create_time, 'created', 'pending', o.create_by,
  COALESCE(u.user_name, ''), COALESCE(u.user_nickname, ''), o.dept_id, o.dept_name
FROM custom_order o LEFT JOIN sys_user u ON u.id = o.create_by ORDER BY o.id;
INSERT INTO order_event (kind, order_key, event_time, action, status, user_id, user_name,
  nick_name, dept_id, dept_name)
SELECT 'tiantong', o.id, o.create_time, 'created', 'pending', o.create_by,
  COALESCE(u.user_name, ''), COALESCE(u.user_nickname, ''), o.dept_id, o.dept_name
FROM tiantong_order o LEFT JOIN sys_user u ON u.id = o.create_by ORDER BY o.id;

-- The history operation of each kind, as a button of the kind's list page (a database seeded
-- before it has the pages but not the buttons), granted to every role that may list the kind:
-- holding the list page or the list operation.
INSERT INTO sys_menu (pid, name, title, icon, menu_type, weigh, is_hide, path, component, is_link,
  link_url, is_iframe, is_cached, is_affix, redirect, created_at, updated_at)
SELECT p.id, 'api/v1/order/' || k.kind || '/history', '历史', '', 2, 0, 0, '', '', 0, '', 0, 0, 0,
  '', to_char(now(), 'YYYY-MM-DD HH24:MI:SS'),
  to_char(now(), 'YYYY-MM-DD HH24:MI:SS')
FROM (SELECT 'okglass' AS kind, 'apiV1OrderList' AS page
      UNION ALL SELECT 'custom', 'apiV1OrderCustomList'
      UNION ALL SELECT 'tiantong', 'apiV1OrderTiantongList') k
JOIN sys_menu p ON p.name = k.page
WHERE NOT EXISTS (SELECT 1 FROM sys_menu m WHERE m.name = 'api/v1/order/' || k.kind || '/history');
INSERT INTO sys_role_menu (role_id, menu_id)
SELECT DISTINCT rm.role_id, h.id
FROM (SELECT 'okglass' AS kind, 'apiV1OrderList' AS page
      UNION ALL SELECT 'custom', 'apiV1OrderCustomList'
      UNION ALL SELECT 'tiantong', 'apiV1OrderTiantongList') k
JOIN sys_menu l ON l.name IN (k.page, 'api/v1/order/' || k.kind || '/list')
JOIN sys_role_menu rm ON rm.menu_id = l.id
JOIN sys_menu h ON h.name = 'api/v1/order/' || k.kind || '/history'
WHERE NOT EXISTS (SELECT 1 FROM sys_role_menu g WHERE g.role_id = rm.role_id AND g.menu_id = h.id);
