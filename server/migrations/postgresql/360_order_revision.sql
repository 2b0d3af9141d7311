-- The edition of an order's values: every edit raises it by one, and an edit names the edition
-- its form was filled from, so that a form opened before someone else's edit cannot overwrite it.
ALTER TABLE okglass_order ADD COLUMN revision BIGINT NOT NULL DEFAULT 0;
ALTER TABLE custom_order ADD COLUMN revision BIGINT NOT NULL DEFAULT 0;
ALTER TABLE tiantong_order ADD COLUMN revision BIGINT NOT NULL DEFAULT 0;
