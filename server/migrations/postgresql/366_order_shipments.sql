-- The shipment of an order from the maker to the store: the state (0 not shipped, 1 shipped,
-- 2 received at the store), courier, tracking number, shipped date and who recorded it, then when
-- and by whom it was received. `ship_since` is when the order's current wait began: its first
-- export while it waits for shipment ("YYYY-MM-DD HH:MM:SS"), its shipped date while it waits
-- for receipt ("YYYY-MM-DD"); the overdue flags compare it with the kind's days.
ALTER TABLE okglass_order ADD COLUMN ship_state INTEGER NOT NULL DEFAULT 0,
  ADD COLUMN ship_since TEXT, ADD COLUMN courier TEXT NOT NULL DEFAULT '',
  ADD COLUMN tracking_no TEXT NOT NULL DEFAULT '', ADD COLUMN shipped_date TEXT NOT NULL DEFAULT '',
  ADD COLUMN shipped_by TEXT NOT NULL DEFAULT '', ADD COLUMN received_time TEXT NOT NULL DEFAULT '',
  ADD COLUMN received_by TEXT NOT NULL DEFAULT '';
ALTER TABLE custom_order ADD COLUMN ship_state INTEGER NOT NULL DEFAULT 0,
  ADD COLUMN ship_since TEXT, ADD COLUMN courier TEXT NOT NULL DEFAULT '',
  ADD COLUMN tracking_no TEXT NOT NULL DEFAULT '', ADD COLUMN shipped_date TEXT NOT NULL DEFAULT '',
  ADD COLUMN shipped_by TEXT NOT NULL DEFAULT '', ADD COLUMN received_time TEXT NOT NULL DEFAULT '',
  ADD COLUMN received_by TEXT NOT NULL DEFAULT '';
ALTER TABLE tiantong_order ADD COLUMN ship_state INTEGER NOT NULL DEFAULT 0,
  ADD COLUMN ship_since TEXT, ADD COLUMN courier TEXT NOT NULL DEFAULT '',
  ADD COLUMN tracking_no TEXT NOT NULL DEFAULT '', ADD COLUMN shipped_date TEXT NOT NULL DEFAULT '',
  ADD COLUMN shipped_by TEXT NOT NULL DEFAULT '', ADD COLUMN received_time TEXT NOT NULL DEFAULT '',
  ADD COLUMN received_by TEXT NOT NULL DEFAULT '';
-- Orders exported before shipments were kept wait from their first export (or their last change).
UPDATE okglass_order SET ship_since = COALESCE((SELECT MIN(e.event_time) FROM order_event e
  WHERE e.kind = 'okglass' AND e.order_key = okglass_order.id AND e.action = 'exported'), modify_time)
WHERE exported = 1;
UPDATE custom_order SET ship_since = COALESCE((SELECT MIN(e.event_time) FROM order_event e
  WHERE e.kind = 'custom' AND e.order_key = custom_order.id AND e.action = 'exported'), modify_time)
WHERE exported = 1;
UPDATE tiantong_order SET ship_since = COALESCE((SELECT MIN(e.event_time) FROM order_event e
  WHERE e.kind = 'tiantong' AND e.order_key = tiantong_order.id AND e.action = 'exported'), modify_time)
WHERE exported = 1;
-- The orders waiting for the maker (confirmed, exported, not shipped) or for the store (shipped,
-- not received): few beside the received ones. Their own indexes hold them in list order
-- (priority, time, key; for a store after its department) with what the shipment filters and
-- the overdue flags compare, so that a page of a waiting state walks them and reads only its
-- rows, and counting them reads no table row. The filters repeat the predicate word for word.
CREATE INDEX okglass_order_waiting ON okglass_order (status_priority, create_time, id, ship_state, ship_since, status, exported, dept_id) WHERE status <> 'deleted' AND ((ship_state = 0 AND status = 'confirmed' AND exported = 1) OR ship_state = 1);
CREATE INDEX okglass_order_dept_waiting ON okglass_order (dept_id, status_priority, create_time, id, ship_state, ship_since, status, exported) WHERE status <> 'deleted' AND ((ship_state = 0 AND status = 'confirmed' AND exported = 1) OR ship_state = 1);
CREATE INDEX custom_order_waiting ON custom_order (status_priority, create_time, id, ship_state, ship_since, status, exported, dept_id) WHERE status <> 'deleted' AND ((ship_state = 0 AND status = 'confirmed' AND exported = 1) OR ship_state = 1);
CREATE INDEX custom_order_dept_waiting ON custom_order (dept_id, status_priority, create_time, id, ship_state, ship_since, status, exported) WHERE status <> 'deleted' AND ((ship_state = 0 AND status = 'confirmed' AND exported = 1) OR ship_state = 1);
CREATE INDEX tiantong_order_waiting ON tiantong_order (status_priority, create_time, id, ship_state, ship_since, status, exported, dept_id) WHERE status <> 'deleted' AND ((ship_state = 0 AND status = 'confirmed' AND exported = 1) OR ship_state = 1);
CREATE INDEX tiantong_order_dept_waiting ON tiantong_order (dept_id, status_priority, create_time, id, ship_state, ship_since, status, exported) WHERE status <> 'deleted' AND ((ship_state = 0 AND status = 'confirmed' AND exported = 1) OR ship_state = 1);
-- The received ones (most orders), in list order too.
CREATE INDEX okglass_order_received ON okglass_order (status_priority, create_time, id, ship_state, status, dept_id) WHERE status <> 'deleted' AND ship_state = 2;
CREATE INDEX custom_order_received ON custom_order (status_priority, create_time, id, ship_state, status, dept_id) WHERE status <> 'deleted' AND ship_state = 2;
CREATE INDEX tiantong_order_received ON tiantong_order (status_priority, create_time, id, ship_state, status, dept_id) WHERE status <> 'deleted' AND ship_state = 2;

-- The two operations of each kind as buttons of its list page: recording shipments goes to the
-- roles that export the kind (the reviewers), recording receipt to the roles that order it (the
-- stores).
INSERT INTO sys_menu (pid, name, title, icon, menu_type, weigh, is_hide, path, component, is_link,
  link_url, is_iframe, is_cached, is_affix, redirect, created_at, updated_at)
SELECT p.id, 'api/v1/order/' || k.kind || '/ship', '发货', '', 2, 0, 0, '', '', 0, '', 0, 0, 0,
  '', to_char(now(), 'YYYY-MM-DD HH24:MI:SS'), to_char(now(), 'YYYY-MM-DD HH24:MI:SS')
FROM (SELECT 'okglass' AS kind, 'apiV1OrderList' AS page
      UNION ALL SELECT 'custom', 'apiV1OrderCustomList'
      UNION ALL SELECT 'tiantong', 'apiV1OrderTiantongList') k
JOIN sys_menu p ON p.name = k.page
WHERE NOT EXISTS (SELECT 1 FROM sys_menu m WHERE m.name = 'api/v1/order/' || k.kind || '/ship');
INSERT INTO sys_role_menu (role_id, menu_id)
SELECT DISTINCT rm.role_id, s.id
FROM (SELECT 'okglass' AS kind UNION ALL SELECT 'custom' UNION ALL SELECT 'tiantong') k
JOIN sys_menu l ON l.name = 'api/v1/order/' || k.kind || '/export'
JOIN sys_role_menu rm ON rm.menu_id = l.id
JOIN sys_menu s ON s.name = 'api/v1/order/' || k.kind || '/ship'
WHERE NOT EXISTS (SELECT 1 FROM sys_role_menu g WHERE g.role_id = rm.role_id AND g.menu_id = s.id);
INSERT INTO sys_menu (pid, name, title, icon, menu_type, weigh, is_hide, path, component, is_link,
  link_url, is_iframe, is_cached, is_affix, redirect, created_at, updated_at)
SELECT p.id, 'api/v1/order/' || k.kind || '/receive', '收货', '', 2, 0, 0, '', '', 0, '', 0, 0, 0,
  '', to_char(now(), 'YYYY-MM-DD HH24:MI:SS'), to_char(now(), 'YYYY-MM-DD HH24:MI:SS')
FROM (SELECT 'okglass' AS kind, 'apiV1OrderList' AS page
      UNION ALL SELECT 'custom', 'apiV1OrderCustomList'
      UNION ALL SELECT 'tiantong', 'apiV1OrderTiantongList') k
JOIN sys_menu p ON p.name = k.page
WHERE NOT EXISTS (SELECT 1 FROM sys_menu m WHERE m.name = 'api/v1/order/' || k.kind || '/receive');
INSERT INTO sys_role_menu (role_id, menu_id)
SELECT DISTINCT rm.role_id, s.id
FROM (SELECT 'okglass' AS kind UNION ALL SELECT 'custom' UNION ALL SELECT 'tiantong') k
JOIN sys_menu l ON l.name = 'api/v1/order/' || k.kind || '/add'
JOIN sys_role_menu rm ON rm.menu_id = l.id
JOIN sys_menu s ON s.name = 'api/v1/order/' || k.kind || '/receive'
WHERE NOT EXISTS (SELECT 1 FROM sys_role_menu g WHERE g.role_id = rm.role_id AND g.menu_id = s.id);
