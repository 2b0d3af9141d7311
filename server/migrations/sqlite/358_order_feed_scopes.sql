-- The change feed per department and kind, with nothing shared by all writers: each row of
-- `order_change` is a counter of its own, raised by a change of its order's department and kind
-- as its transaction's last write. Every event keeps the department of its order and the counter
-- its change wrote, so the feed can tell which events a client has not seen yet. (SQLite has one
-- writer at a time; the PostgreSQL migration says why the rows are taken as they are.)
DROP TABLE order_change_clock;
DROP INDEX order_change_dept_version;
DROP INDEX order_change_version;

ALTER TABLE order_event ADD COLUMN order_dept_id BIGINT NOT NULL DEFAULT 0;
ALTER TABLE order_event ADD COLUMN feed_version BIGINT NOT NULL DEFAULT 0;
UPDATE order_event SET order_dept_id = COALESCE((SELECT o.dept_id FROM okglass_order o WHERE o.id = order_event.order_key), 0) WHERE kind = 'okglass';
UPDATE order_event SET order_dept_id = COALESCE((SELECT o.dept_id FROM custom_order o WHERE o.id = order_event.order_key), 0) WHERE kind = 'custom';
UPDATE order_event SET order_dept_id = COALESCE((SELECT o.dept_id FROM tiantong_order o WHERE o.id = order_event.order_key), 0) WHERE kind = 'tiantong';
CREATE INDEX order_event_feed ON order_event (order_dept_id, kind, feed_version);
