-- The index of the "contains" filters on names (customer, and product for custom orders): for
-- every character of the name the text of it and the next character, the last one alone,
-- ASCII letters lowered. The server writes these rows in the transaction that writes the order.
CREATE TABLE okglass_order_name_gram (
  field TEXT NOT NULL,
  gram TEXT COLLATE "C" NOT NULL,
  order_ref BIGINT NOT NULL,
  PRIMARY KEY (field, gram, order_ref)
);
INSERT INTO okglass_order_name_gram (field, gram, order_ref)
SELECT DISTINCT 'customer_name', substr(name, k, 2), id
FROM (SELECT id, translate(customer_name, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') AS name
      FROM okglass_order WHERE customer_name <> '') o,
     generate_series(1, char_length(o.name)) AS k;
CREATE TABLE custom_order_name_gram (
  field TEXT NOT NULL,
  gram TEXT COLLATE "C" NOT NULL,
  order_ref BIGINT NOT NULL,
  PRIMARY KEY (field, gram, order_ref)
);
INSERT INTO custom_order_name_gram (field, gram, order_ref)
SELECT DISTINCT 'customer_name', substr(name, k, 2), id
FROM (SELECT id, translate(customer_name, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') AS name
      FROM custom_order WHERE customer_name <> '') o,
     generate_series(1, char_length(o.name)) AS k;
INSERT INTO custom_order_name_gram (field, gram, order_ref)
SELECT DISTINCT 'product_name', substr(name, k, 2), id
FROM (SELECT id, translate(product_name, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') AS name
      FROM custom_order WHERE product_name <> '') o,
     generate_series(1, char_length(o.name)) AS k;
CREATE TABLE tiantong_order_name_gram (
  field TEXT NOT NULL,
  gram TEXT COLLATE "C" NOT NULL,
  order_ref BIGINT NOT NULL,
  PRIMARY KEY (field, gram, order_ref)
);
INSERT INTO tiantong_order_name_gram (field, gram, order_ref)
SELECT DISTINCT 'customer_name', substr(name, k, 2), id
FROM (SELECT id, translate(customer_name, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') AS name
      FROM tiantong_order WHERE customer_name <> '') o,
     generate_series(1, char_length(o.name)) AS k;
