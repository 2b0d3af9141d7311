-- The index of the "contains" filters on names (customer, and product for custom orders): for
-- every character of the name the text of it and the next character, the last one alone,
-- ASCII letters lowered. The server writes these rows in the transaction that writes the order.
CREATE TABLE okglass_order_name_gram (
  field TEXT NOT NULL,
  gram TEXT NOT NULL,
  order_ref INTEGER NOT NULL,
  PRIMARY KEY (field, gram, order_ref)
) WITHOUT ROWID;
WITH RECURSIVE piece(id, name, k) AS (
  SELECT id, lower(customer_name), 1 FROM okglass_order WHERE customer_name <> ''
  UNION ALL SELECT id, name, k + 1 FROM piece WHERE k < length(name))
INSERT OR IGNORE INTO okglass_order_name_gram (field, gram, order_ref)
SELECT 'customer_name', substr(name, k, 2), id FROM piece;
CREATE TABLE custom_order_name_gram (
  field TEXT NOT NULL,
  gram TEXT NOT NULL,
  order_ref INTEGER NOT NULL,
  PRIMARY KEY (field, gram, order_ref)
) WITHOUT ROWID;
WITH RECURSIVE piece(id, name, k) AS (
  SELECT id, lower(customer_name), 1 FROM custom_order WHERE customer_name <> ''
  UNION ALL SELECT id, name, k + 1 FROM piece WHERE k < length(name))
INSERT OR IGNORE INTO custom_order_name_gram (field, gram, order_ref)
SELECT 'customer_name', substr(name, k, 2), id FROM piece;
WITH RECURSIVE piece(id, name, k) AS (
  SELECT id, lower(product_name), 1 FROM custom_order WHERE product_name <> ''
  UNION ALL SELECT id, name, k + 1 FROM piece WHERE k < length(name))
INSERT OR IGNORE INTO custom_order_name_gram (field, gram, order_ref)
SELECT 'product_name', substr(name, k, 2), id FROM piece;
CREATE TABLE tiantong_order_name_gram (
  field TEXT NOT NULL,
  gram TEXT NOT NULL,
  order_ref INTEGER NOT NULL,
  PRIMARY KEY (field, gram, order_ref)
) WITHOUT ROWID;
WITH RECURSIVE piece(id, name, k) AS (
  SELECT id, lower(customer_name), 1 FROM tiantong_order WHERE customer_name <> ''
  UNION ALL SELECT id, name, k + 1 FROM piece WHERE k < length(name))
INSERT OR IGNORE INTO tiantong_order_name_gram (field, gram, order_ref)
SELECT 'customer_name', substr(name, k, 2), id FROM piece;
