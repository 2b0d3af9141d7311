-- Days an order may wait, per kind: from its export to its shipment, and from its shipment to
-- its receipt at the store; past them the lists flag it overdue. Editable as parameters.
INSERT INTO sys_config (config_name, config_key, config_value, config_type, remark, created_at,
  updated_at)
SELECT v.column1, v.column2, v.column3, v.column4, v.column5, strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'), strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')
FROM (VALUES
  ('OK镜发货期限（天）', 'order.okglass.shipDays', '14', '1', '超过即逾期未发货'),
  ('OK镜签收期限（天）', 'order.okglass.receiveDays', '5', '1', '超过即逾期未签收'),
  ('订制片发货期限（天）', 'order.custom.shipDays', '10', '1', '超过即逾期未发货'),
  ('订制片签收期限（天）', 'order.custom.receiveDays', '5', '1', '超过即逾期未签收'),
  ('天瞳发货期限（天）', 'order.tiantong.shipDays', '7', '1', '超过即逾期未发货'),
  ('天瞳签收期限（天）', 'order.tiantong.receiveDays', '5', '1', '超过即逾期未签收')) AS v
WHERE NOT EXISTS (SELECT 1 FROM sys_config c WHERE c.config_key = v.column2);
