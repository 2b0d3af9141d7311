import ExcelJS from 'exceljs';
import { describe, expect, it } from 'vitest';
import { readShippingFile } from './shippingFile';
import {
  dateText,
  goodItems,
  guessColumns,
  linesToCheck,
  parseCsv,
  readLines,
  sheetOf,
  takeVerdicts,
  tally,
} from './shippingList';

describe('parseCsv', () => {
  it('reads quoted fields, doubled quotes, CRLF and a leading BOM', () => {
    expect(parseCsv('\uFEFF订单号,备注\r\n"OK1","a, ""b"""\nOK2,\n')).toEqual([
      ['订单号', '备注'],
      ['OK1', 'a, "b"'],
      ['OK2', ''],
    ]);
  });
});

describe('dateText', () => {
  it.each([
    ['2027-01-05', '2027-01-05'],
    ['2027/1/5', '2027-01-05'],
    ['2027.01.05 14:30', '2027-01-05'],
    ['2027年1月5日', '2027-01-05'],
    ['20270105', '2027-01-05'],
    [new Date(Date.UTC(2027, 0, 5)), '2027-01-05'],
    [46392, '2027-01-05'],
    ['2027-02-30', null],
    ['05/01/2027', null],
    ['明天', null],
    [46392.5, null],
  ])('%j → %j', (cell, text) => {
    expect(dateText(cell)).toBe(text);
  });
});

describe('guessColumns', () => {
  const headers = ['序号', '快递单号', '订单号', '物流公司', '发货日期'];
  it('takes the tracking number before the order number and each column once', () => {
    expect(guessColumns(headers)).toEqual({
      trackingNo: 1,
      orderId: 2,
      courier: 3,
      shippedDate: 4,
    });
  });
  it('prefers the names remembered for the kind', () => {
    expect(
      guessColumns(['单据', '承运人', '运单', '日期'], { orderId: '单据', trackingNo: '运单' }),
    ).toEqual({ orderId: 0, trackingNo: 2, courier: 1, shippedDate: 3 });
  });
});

// A maker's list with one line of each kind of fault the preview names.
const list = sheetOf([
  ['订单号', '快递公司', '快递单号', '发货日期'],
  ['OK1', '顺丰', 'SF1', '2027-01-05'],
  ['OK2', '', 'SF2', '2027-01-05'],
  [],
  ['OK1', '顺丰', 'SF3', '2027-01-05'],
  ['OK3', '圆通', 'YT1', '2027-13-01'],
  ['OK4', '圆通', 'YT2', '2027-01-09'],
  ['OK5', '中通', 'ZT1', '2027/1/4'],
  ['OK6', '中通', 'ZT2', '2027/1/4'],
  ['OK7', '中通', 'ZT3', '2027/1/4'],
]);

describe('readLines and the server verdicts', () => {
  it('sorts every line into one verdict and applies only the good ones by key', () => {
    const lines = readLines(list, guessColumns(list.headers), '2027-01-08');
    expect(lines.map((l) => [l.line, l.verdict, l.reason])).toEqual([
      [2, 'ship', ''],
      [3, 'incomplete', '缺少快递公司'],
      [5, 'duplicate', '与第 2 行的订单号相同'],
      [6, 'badDate', '发货日期「2027-13-01」无效'],
      [7, 'badDate', '发货日期晚于今天'],
      [8, 'ship', ''],
      [9, 'ship', ''],
      [10, 'ship', ''],
    ]);
    const asked = linesToCheck(lines);
    expect(asked.map((l) => l.orderId)).toEqual(['OK1', 'OK5', 'OK6', 'OK7']);
    takeVerdicts(asked, [
      { orderId: 'OK1', id: 11, refusal: '', corrects: false },
      { orderId: 'OK5', id: 15, refusal: '', corrects: true },
      { orderId: 'OK6', id: null, refusal: '订单不存在', corrects: false },
      { orderId: 'OK7', id: 17, refusal: '尚未导出，不能发货', corrects: false },
    ]);
    expect(tally(lines)).toEqual({
      ship: 1,
      correct: 1,
      unknown: 1,
      notShippable: 1,
      duplicate: 1,
      badDate: 2,
      incomplete: 1,
    });
    expect(goodItems(lines)).toEqual([
      { id: 11, courier: '顺丰', trackingNo: 'SF1', shippedDate: '2027-01-05' },
      { id: 15, courier: '中通', trackingNo: 'ZT1', shippedDate: '2027-01-04' },
    ]);
  });
});

describe('readShippingFile', () => {
  it('reads the first sheet of a workbook: dates, numbers, rich text and formulas', async () => {
    const workbook = new ExcelJS.Workbook();
    const sheet = workbook.addWorksheet('发货');
    sheet.addRow(['订单号', '快递公司', '快递单号', '发货日期']);
    sheet.addRow([
      'OK1',
      { richText: [{ text: '顺' }, { text: '丰' }] },
      'SF1',
      new Date(Date.UTC(2027, 0, 5)),
    ]);
    sheet.addRow([]);
    sheet.addRow([{ formula: '"OK"&"2"', result: 'OK2' }, '圆通', 4512, 46392]);
    const bytes = (await workbook.xlsx.writeBuffer()) as ArrayBuffer;
    const read = await readShippingFile('maker.xlsx', bytes);
    const lines = readLines(read, guessColumns(read.headers), '2027-01-08');
    expect(lines.map((l) => [l.line, l.orderId, l.courier, l.trackingNo, l.shippedDate])).toEqual([
      [2, 'OK1', '顺丰', 'SF1', '2027-01-05'],
      [4, 'OK2', '圆通', '4512', '2027-01-05'],
    ]);
  });

  it('reads a CSV file saved as GB18030', async () => {
    // "订单号,快递公司,快递单号,发货日期\nOK1,顺丰,SF1,2027-01-05" in GB18030.
    const gb = [
      0xb6, 0xa9, 0xb5, 0xa5, 0xba, 0xc5, 0x2c, 0xbf, 0xec, 0xb5, 0xdd, 0xb9, 0xab, 0xcb, 0xbe,
      0x2c, 0xbf, 0xec, 0xb5, 0xdd, 0xb5, 0xa5, 0xba, 0xc5, 0x2c, 0xb7, 0xa2, 0xbb, 0xf5, 0xc8,
      0xd5, 0xc6, 0xda, 0x0a, 0x4f, 0x4b, 0x31, 0x2c, 0xcb, 0xb3, 0xb7, 0xe1, 0x2c, 0x53, 0x46,
      0x31, 0x2c, 0x32, 0x30, 0x32, 0x37, 0x2d, 0x30, 0x31, 0x2d, 0x30, 0x35,
    ];
    const read = await readShippingFile('maker.CSV', new Uint8Array(gb).buffer);
    expect(read.headers).toEqual(['订单号', '快递公司', '快递单号', '发货日期']);
    expect(read.rows).toEqual([{ line: 2, cells: ['OK1', '顺丰', 'SF1', '2027-01-05'] }]);
  });
});
