-- Files attached to orders (topography maps, prescriptions): the bytes live in the file store of
-- the data folder under `file_key`, a random name; the row holds what the client sees. An upload
-- made for a draft has no order yet (`order_key` NULL) and belongs to the store that made it
-- until an order takes it or it expires. `dept_id` is that store, whose quota the size counts
-- against.
CREATE TABLE order_attachment (
  id BIGSERIAL PRIMARY KEY,
  kind TEXT NOT NULL,
  order_key BIGINT,
  dept_id BIGINT NOT NULL,
  file_key TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  file_type TEXT NOT NULL,
  size BIGINT NOT NULL,
  attachment_kind TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  created_by BIGINT NOT NULL,
  created_at TEXT NOT NULL,
  created_unix BIGINT NOT NULL
);
-- An order's attachments in the order they were added.
CREATE INDEX order_attachment_order ON order_attachment (kind, order_key, id);
-- A store's quota.
CREATE INDEX order_attachment_store ON order_attachment (dept_id);
-- Unattached uploads by age, for their expiry.
CREATE INDEX order_attachment_age ON order_attachment (created_unix);

-- The attachment kinds the stores choose from.
INSERT INTO sys_dict_type (dict_name, dict_type, status, remark, created_at, updated_at)
SELECT '附件类型', 'order_attachment_kind', 1, '订单附件的类型', to_char(now(), 'YYYY-MM-DD HH24:MI:SS'),
  to_char(now(), 'YYYY-MM-DD HH24:MI:SS')
WHERE NOT EXISTS (SELECT 1 FROM sys_dict_type WHERE dict_type = 'order_attachment_kind');
INSERT INTO sys_dict_data (dict_type, dict_label, dict_value, dict_sort, is_default, status, remark,
  created_at, updated_at)
SELECT 'order_attachment_kind', k.label, k.value, k.sort, k.is_default, 1, '',
  to_char(now(), 'YYYY-MM-DD HH24:MI:SS'), to_char(now(), 'YYYY-MM-DD HH24:MI:SS')
FROM (SELECT '地形图' AS label, 'topography' AS value, 1 AS sort, 1 AS is_default
      UNION ALL SELECT '验光单', 'refraction', 2, 0
      UNION ALL SELECT '其他', 'other', 3, 0) k
WHERE NOT EXISTS (SELECT 1 FROM sys_dict_data d WHERE d.dict_type = 'order_attachment_kind'
                  AND d.dict_value = k.value);

-- The attachment operations of each kind, as a button of the kind's list page, granted to every
-- role that may list the kind (holding the list page or the list operation): reading follows the
-- order's visibility, adding and removing the order's editability.
INSERT INTO sys_menu (pid, name, title, icon, menu_type, weigh, is_hide, path, component, is_link,
  link_url, is_iframe, is_cached, is_affix, redirect, created_at, updated_at)
SELECT p.id, 'api/v1/order/' || k.kind || '/attachment', '附件', '', 2, 0, 0, '', '', 0, '', 0, 0,
  0, '', to_char(now(), 'YYYY-MM-DD HH24:MI:SS'),
  to_char(now(), 'YYYY-MM-DD HH24:MI:SS')
FROM (SELECT 'okglass' AS kind, 'apiV1OrderList' AS page
      UNION ALL SELECT 'custom', 'apiV1OrderCustomList'
      UNION ALL SELECT 'tiantong', 'apiV1OrderTiantongList') k
JOIN sys_menu p ON p.name = k.page
WHERE NOT EXISTS (SELECT 1 FROM sys_menu m WHERE m.name = 'api/v1/order/' || k.kind || '/attachment');
INSERT INTO sys_role_menu (role_id, menu_id)
SELECT DISTINCT rm.role_id, a.id
FROM (SELECT 'okglass' AS kind, 'apiV1OrderList' AS page
      UNION ALL SELECT 'custom', 'apiV1OrderCustomList'
      UNION ALL SELECT 'tiantong', 'apiV1OrderTiantongList') k
JOIN sys_menu l ON l.name IN (k.page, 'api/v1/order/' || k.kind || '/list')
JOIN sys_role_menu rm ON rm.menu_id = l.id
JOIN sys_menu a ON a.name = 'api/v1/order/' || k.kind || '/attachment'
WHERE NOT EXISTS (SELECT 1 FROM sys_role_menu g WHERE g.role_id = rm.role_id AND g.menu_id = a.id);
