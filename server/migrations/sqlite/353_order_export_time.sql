-- The orders of a time range by export mark, the reviewers' filter for the next export: the
-- mark and the range find exactly the listable rows, and the index alone counts them. A
-- database that holds planner statistics gets them for these indexes too, so that the planner
-- weighs them with the others (an empty one gets none).
CREATE INDEX okglass_order_export_time ON okglass_order (exported, create_time, status, dept_id, status_priority) WHERE status <> 'deleted';
CREATE INDEX custom_order_export_time ON custom_order (exported, create_time, status, dept_id, status_priority) WHERE status <> 'deleted';
CREATE INDEX tiantong_order_export_time ON tiantong_order (exported, create_time, status, dept_id, status_priority) WHERE status <> 'deleted';
ANALYZE okglass_order_export_time;
ANALYZE custom_order_export_time;
ANALYZE tiantong_order_export_time;
