-- Orders of the three kinds and the counters their order numbers come from.

-- One row per kind; issuing a number increments the row in the issuing transaction, so numbers
-- stay unique across threads and across server instances sharing one database.
CREATE TABLE order_number_counter (
  kind TEXT PRIMARY KEY,
  value INTEGER NOT NULL
);
INSERT INTO order_number_counter (kind, value) VALUES ('okglass', 0), ('custom', 0), ('tiantong', 0);

-- OK-lens orders: one lens for one eye.
CREATE TABLE okglass_order (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  order_id TEXT NOT NULL UNIQUE,
  dept_id INTEGER NOT NULL,
  dept_name TEXT NOT NULL DEFAULT '',
  create_by INTEGER NOT NULL DEFAULT 0,
  order_type TEXT NOT NULL,
  customer_name TEXT NOT NULL,
  age REAL,
  eye_side TEXT NOT NULL,
  shipping_address TEXT NOT NULL DEFAULT '',
  contact_person TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL,
  sphere REAL,
  cylinder REAL,
  axis REAL,
  horizontal_curvature REAL,
  vertical_curvature REAL,
  corneal_diameter REAL,
  fk3_mm REAL,
  reduction REAL,
  positioning_arc REAL,
  order_diameter REAL,
  overcorrection REAL,
  back_vertex_power REAL,
  toric_amount REAL,
  ozd REAL,
  bcr REAL,
  rcw REAL,
  rcr REAL,
  acw REAL,
  acr REAL,
  delta_ac REAL,
  pcw REAL,
  pcr REAL,
  afd_info TEXT NOT NULL DEFAULT '',
  lens_type TEXT NOT NULL DEFAULT '',
  notes TEXT NOT NULL DEFAULT '',
  order_date TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'pending',
  -- Rejected first, then pending, then the rest: the list's status sort, kept by the database.
  status_priority INTEGER GENERATED ALWAYS AS
    (CASE status WHEN 'rejected' THEN 2 WHEN 'pending' THEN 1 ELSE 0 END) STORED,
  reject_reason TEXT NOT NULL DEFAULT '',
  exported INTEGER NOT NULL DEFAULT 0,
  phone_tail TEXT GENERATED ALWAYS AS (substr(phone, -4)) STORED,
  create_time TEXT NOT NULL,
  modify_time TEXT NOT NULL
);
CREATE INDEX okglass_order_list ON okglass_order (status_priority, create_time, id) WHERE status <> 'deleted';
CREATE INDEX okglass_order_dept_list ON okglass_order (dept_id, status_priority, create_time, id) WHERE status <> 'deleted';
CREATE INDEX okglass_order_status_time ON okglass_order (status, create_time);
CREATE INDEX okglass_order_create_time ON okglass_order (create_time);
CREATE INDEX okglass_order_phone ON okglass_order (phone);
CREATE INDEX okglass_order_phone_tail ON okglass_order (phone_tail);

-- Custom spectacle lens orders: one product for one or both eyes.
CREATE TABLE custom_order (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  order_id TEXT NOT NULL UNIQUE,
  dept_id INTEGER NOT NULL,
  dept_name TEXT NOT NULL DEFAULT '',
  create_by INTEGER NOT NULL DEFAULT 0,
  product_name TEXT NOT NULL DEFAULT '',
  product_series TEXT NOT NULL DEFAULT '',
  refractive_index REAL,
  shipping_address TEXT NOT NULL DEFAULT '',
  contact_person TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL,
  customer_name TEXT NOT NULL,
  has_right_eye INTEGER NOT NULL DEFAULT 1,
  has_left_eye INTEGER NOT NULL DEFAULT 1,
  right_eye_sphere REAL,
  right_eye_cylinder REAL,
  right_eye_axis INTEGER,
  right_eye_pd REAL,
  right_eye_ph REAL,
  right_eye_add REAL,
  right_eye_channel TEXT,
  right_eye_prism TEXT,
  right_eye_param TEXT,
  left_eye_sphere REAL,
  left_eye_cylinder REAL,
  left_eye_axis INTEGER,
  left_eye_pd REAL,
  left_eye_ph REAL,
  left_eye_add REAL,
  left_eye_channel TEXT,
  left_eye_prism TEXT,
  left_eye_param TEXT,
  notes TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'pending',
  -- Rejected first, then pending, then the rest: the list's status sort, kept by the database.
  status_priority INTEGER GENERATED ALWAYS AS
    (CASE status WHEN 'rejected' THEN 2 WHEN 'pending' THEN 1 ELSE 0 END) STORED,
  reject_reason TEXT NOT NULL DEFAULT '',
  exported INTEGER NOT NULL DEFAULT 0,
  phone_tail TEXT GENERATED ALWAYS AS (substr(phone, -4)) STORED,
  create_time TEXT NOT NULL,
  modify_time TEXT NOT NULL
);
CREATE INDEX custom_order_list ON custom_order (status_priority, create_time, id) WHERE status <> 'deleted';
CREATE INDEX custom_order_dept_list ON custom_order (dept_id, status_priority, create_time, id) WHERE status <> 'deleted';
CREATE INDEX custom_order_status_time ON custom_order (status, create_time);
CREATE INDEX custom_order_create_time ON custom_order (create_time);
CREATE INDEX custom_order_phone ON custom_order (phone);
CREATE INDEX custom_order_phone_tail ON custom_order (phone_tail);

-- Partner-brand orders: one customer, one or both eyes.
CREATE TABLE tiantong_order (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  order_id TEXT NOT NULL UNIQUE,
  dept_id INTEGER NOT NULL,
  dept_name TEXT NOT NULL DEFAULT '',
  create_by INTEGER NOT NULL DEFAULT 0,
  customer_name TEXT NOT NULL,
  phone TEXT NOT NULL,
  gender TEXT NOT NULL,
  age INTEGER,
  fitting_institution TEXT NOT NULL DEFAULT '',
  direct_fitting TEXT NOT NULL DEFAULT '否',
  care_package TEXT NOT NULL DEFAULT '否',
  notes TEXT NOT NULL DEFAULT '',
  has_right_eye INTEGER NOT NULL DEFAULT 1,
  has_left_eye INTEGER NOT NULL DEFAULT 1,
  right_eye_lens_type TEXT,
  right_eye_ac TEXT,
  right_eye_reduction TEXT,
  right_eye_diameter TEXT,
  right_eye_toric TEXT,
  right_eye_jessen TEXT,
  right_eye_ozd TEXT,
  right_eye_rcw TEXT,
  right_eye_rcr TEXT,
  right_eye_delta_ac TEXT,
  right_eye_pcw TEXT,
  right_eye_pcr TEXT,
  right_eye_flat_k TEXT,
  right_eye_ct TEXT,
  left_eye_lens_type TEXT,
  left_eye_ac TEXT,
  left_eye_reduction TEXT,
  left_eye_diameter TEXT,
  left_eye_toric TEXT,
  left_eye_jessen TEXT,
  left_eye_ozd TEXT,
  left_eye_rcw TEXT,
  left_eye_rcr TEXT,
  left_eye_delta_ac TEXT,
  left_eye_pcw TEXT,
  left_eye_pcr TEXT,
  left_eye_flat_k TEXT,
  left_eye_ct TEXT,
  status TEXT NOT NULL DEFAULT 'pending',
  -- Rejected first, then pending, then the rest: the list's status sort, kept by the database.
  status_priority INTEGER GENERATED ALWAYS AS
    (CASE status WHEN 'rejected' THEN 2 WHEN 'pending' THEN 1 ELSE 0 END) STORED,
  reject_reason TEXT NOT NULL DEFAULT '',
  exported INTEGER NOT NULL DEFAULT 0,
  phone_tail TEXT GENERATED ALWAYS AS (substr(phone, -4)) STORED,
  create_time TEXT NOT NULL,
  modify_time TEXT NOT NULL
);
CREATE INDEX tiantong_order_list ON tiantong_order (status_priority, create_time, id) WHERE status <> 'deleted';
CREATE INDEX tiantong_order_dept_list ON tiantong_order (dept_id, status_priority, create_time, id) WHERE status <> 'deleted';
CREATE INDEX tiantong_order_status_time ON tiantong_order (status, create_time);
CREATE INDEX tiantong_order_create_time ON tiantong_order (create_time);
CREATE INDEX tiantong_order_phone ON tiantong_order (phone);
CREATE INDEX tiantong_order_phone_tail ON tiantong_order (phone_tail);
CREATE INDEX tiantong_order_right_lens ON tiantong_order (right_eye_lens_type);
CREATE INDEX tiantong_order_left_lens ON tiantong_order (left_eye_lens_type);
