-- Every base order number handed out by a proposal, with the department it was issued to: an
-- order may only be added under a number issued to its own department.
CREATE TABLE order_number_issued (
  kind TEXT NOT NULL,
  number TEXT NOT NULL,
  dept_id BIGINT NOT NULL,
  issued_at TEXT NOT NULL,
  PRIMARY KEY (kind, number)
);
