// Rebuilds data/pcode/pcode.csv (the postal and area code lookup table).
//   node build.mjs [--ref DIR] [--out FILE] [--check] [--derived]
// --check only compares with the file in place; --derived lists the city codes worked out here.
// DIR holds the reference lists postcodes-by-county.csv and areacodes-by-city.csv
// (see data/pcode/README.md); the hand-kept files beside this script correct and complete them.
import { readFileSync, writeFileSync, existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { pinyin, customPinyin } from 'pinyin-pro';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const opt = (name, def) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : def;
};
const refDir = resolve(opt('--ref', process.env.PCODE_REF || join(here, '../../../shared/data')));
const outFile = resolve(opt('--out', join(here, '../../data/pcode/pcode.csv')));

export const PROVINCES = ['北京', '上海', '天津', '重庆', '香港', '澳门', '台湾', '安徽', '福建', '甘肃',
  '广东', '广西', '贵州', '海南', '河北', '河南', '黑龙江', '湖北', '湖南', '吉林', '江苏', '江西', '辽宁',
  '内蒙古', '宁夏', '青海', '山东', '山西', '陕西', '四川', '西藏', '新疆', '云南', '浙江'];
export const CONTINENTS = ['亚洲', '美洲', '欧洲', '非洲', '大洋洲'];
const MUNICIPALITIES = new Set(['北京', '上海', '天津', '重庆']);

const problems = [];

function readTsv(file) {
  if (!existsSync(file)) return [];
  return readFileSync(file, 'utf8').split(/\r?\n/)
    .filter((l) => l.trim() !== '' && !l.startsWith('#'))
    .map((l) => l.split('\t').map((s) => s.trim()));
}

function readCsv(file) {
  const lines = readFileSync(file, 'utf8').split(/\r?\n/).filter((l) => l.trim() !== '');
  return lines.slice(1).map((l) => l.split(',').map((s) => s.trim()));
}

// Readings of place names where the everyday reading of a character is not the one used.
const placeReadings = Object.fromEntries(readTsv(join(here, 'readings.tsv')));
customPinyin(placeReadings);

const ETHNIC = ['蒙古', '回', '藏', '维吾尔', '苗', '彝', '壮', '布依', '朝鲜', '满', '侗', '瑶', '白', '土家',
  '哈尼', '哈萨克', '傣', '黎', '傈僳', '佤', '畲', '高山', '拉祜', '水', '东乡', '纳西', '景颇', '柯尔克孜',
  '土', '达斡尔', '仫佬', '羌', '布朗', '撒拉', '毛南', '仡佬', '锡伯', '阿昌', '普米', '塔吉克', '怒',
  '乌孜别克', '俄罗斯', '鄂温克', '德昂', '保安', '裕固', '京', '塔塔尔', '独龙', '鄂伦春', '赫哲', '门巴',
  '珞巴', '基诺', '各'].sort((a, b) => b.length - a.length);
const SUFFIXES = ['特别行政区', '自治区', '自治州', '自治县', '自治旗', '地区', '林区', '新区', '市', '县', '区',
  '旗', '盟'];

// The place name without its administrative suffix: 长沙市 -> 长沙, 恩施土家族苗族自治州 -> 恩施.
// A name that would keep a single character keeps its suffix (忠县, 城区).
export function baseName(name) {
  let n = name;
  const auto = n.match(/^(.+?)(自治州|自治县|自治旗)$/);
  if (auto) {
    n = auto[1];
    for (let again = true; again;) {
      again = false;
      for (const e of ETHNIC) {
        if (n.endsWith(e + '族') && n.length > e.length + 2) { n = n.slice(0, -(e.length + 1)); again = true; break; }
        if (e.length > 1 && n.endsWith(e) && n.length > e.length + 1) { n = n.slice(0, -e.length); again = true; break; }
      }
    }
    return n;
  }
  for (const s of SUFFIXES) {
    if (n.endsWith(s) && n.length - s.length >= 2) return n.slice(0, -s.length);
  }
  return n;
}

export function initials(text) {
  return pinyin(text, { pattern: 'first', toneType: 'none', type: 'array' })
    .map((s) => s.toLowerCase()).join('').replace(/[^a-z]/g, '');
}

// --- rows ---------------------------------------------------------------------------------------
const rows = [];
function emit(province, city, tel, code, py) {
  for (const v of [province, city, tel, code, py]) {
    if (/[,\r\n"]/.test(v)) problems.push(`bad character in ${province} ${city}: ${v}`);
  }
  if (tel && !/^\d+$/.test(tel)) problems.push(`area code not digits: ${province} ${city} ${tel}`);
  if (code && !/^\d{3,6}$/.test(code)) problems.push(`postal code not 3-6 digits: ${province} ${city} ${code}`);
  if (!py) problems.push(`no initials: ${province} ${city}`);
  rows.push([province, city, tel, code, py]);
}

// Label in the city column: districts of a prefecture city carry the city's name (广州天河区),
// since district names repeat across the country.
function place(province, city, county) {
  if (!county) return { label: city, py: initials(baseName(city)) };
  if (MUNICIPALITIES.has(province) || !county.endsWith('区')
      || county.startsWith(baseName(city))) {
    return { label: county, py: initials(baseName(county)) };
  }
  const cityBase = baseName(city);
  return { label: cityBase + county, py: initials(cityBase) + initials(baseName(county)) };
}

function emitPlace(province, city, county, code, tel) {
  const p = place(province, city, county);
  emit(province, p.label, tel, code, p.py);
}

// --- reference lists, corrected ----------------------------------------------------------------
const curated = readTsv(join(here, 'curated.tsv'));
const curatedProvinces = new Set(curated.map((r) => r[0]));

for (const f of ['postcodes-by-county.csv', 'areacodes-by-city.csv']) {
  if (!existsSync(join(refDir, f))) {
    console.error(`${join(refDir, f)} not found; give the folder of the reference lists with --ref`);
    process.exit(2);
  }
}
const areaCodes = new Map(readCsv(join(refDir, 'areacodes-by-city.csv')).map(([name, code]) => [name, code]));
// province -> Map(city -> { counties: Map(name -> {code, tel}), code, tel, single })
const provinces = new Map();
function cityOf(p, c, create = false) {
  if (!provinces.has(p)) provinces.set(p, new Map());
  const cities = provinces.get(p);
  if (!cities.has(c)) {
    if (!create) { problems.push(`fixes: no city ${p} ${c}`); return null; }
    cities.set(c, { counties: new Map(), code: '', tel: '', single: false });
  }
  return cities.get(c);
}
for (const [p, c, county, code] of readCsv(join(refDir, 'postcodes-by-county.csv'))) {
  if (curatedProvinces.has(p) || !PROVINCES.includes(p)) continue;
  const city = cityOf(p, c, true);
  if (!city.counties.has(county)) city.counties.set(county, { code: code || '', tel: '' });
}

function countyOf(city, p, c, name) {
  const k = city && city.counties.get(name);
  if (!k) problems.push(`fixes: no county ${p} ${c} ${name}`);
  return k;
}
for (const [op, p, c, a, b, x] of readTsv(join(here, 'fixes.tsv'))) {
  const city = op === 'single' ? cityOf(p, c, true) : cityOf(p, c);
  if (!city) continue;
  switch (op) {
    case 'drop':
      for (const name of a.split(/\s+/)) {
        if (!city.counties.delete(name)) problems.push(`fixes: no county ${p} ${c} ${name}`);
      }
      break;
    case 'rename': {
      const k = countyOf(city, p, c, a);
      if (!k) break;
      city.counties.delete(a);
      city.counties.set(b, { ...k, code: x || k.code });
      break;
    }
    case 'code': { const k = countyOf(city, p, c, a); if (k) k.code = b; break; }
    case 'tel': { const k = countyOf(city, p, c, a); if (k) k.tel = b; break; }
    case 'add': city.counties.set(a, { code: b, tel: '' }); break;
    case 'move': {
      const k = countyOf(city, p, c, a);
      if (!k) break;
      city.counties.delete(a);
      cityOf(p, b, true).counties.set(a, k);
      break;
    }
    case 'city': {
      const cities = provinces.get(p);
      if (!city.tel && areaCodes.has(c)) city.tel = areaCodes.get(c);
      const target = cities.get(a);
      if (target) { // merge into an existing city of the new name
        for (const [n, k] of city.counties) target.counties.set(n, k);
      } else {
        cities.set(a, city);
      }
      cities.delete(c);
      break;
    }
    case 'citycode': city.code = a; break;
    case 'citytel': city.tel = a; break;
    case 'single':
      city.single = true;
      city.counties.clear();
      city.code = a;
      if (b) city.tel = b;
      break;
    default: problems.push(`fixes: unknown op ${op}`);
  }
}

// The city's own postal code: its urban districts' code (lowest, to the hundred), else that of
// its county-level cities, else of all its counties.
function cityCode(name, city) {
  if (city.code) return city.code;
  const all = [...city.counties].filter(([, k]) => /^\d{6}$/.test(k.code));
  const districts = all.filter(([n]) => n.endsWith('区'));
  const towns = all.filter(([n]) => n.endsWith('市'));
  const pick = districts.length ? districts : towns.length ? towns : all;
  if (!pick.length) { problems.push(`no postal code for ${name}`); return ''; }
  const low = pick.map(([, k]) => k.code).sort()[0];
  return low.slice(0, 4) + '00';
}

const derived = [];
for (const prov of PROVINCES) {
  if (curatedProvinces.has(prov)) {
    for (const [p, city, county, code, tel] of curated) {
      if (p === prov) emitPlace(p, city, county || '', code || '', tel || '');
    }
    continue;
  }
  const cities = provinces.get(prov) || new Map();
  for (const [name, city] of cities) {
    if (!city.single && city.counties.size === 0) continue;
    const tel = city.tel || areaCodes.get(name) || '';
    if (!tel) problems.push(`no area code for ${prov} ${name}`);
    const code = cityCode(name, city);
    if (!city.code) derived.push(`${prov} ${name} ${code}`);
    emitPlace(prov, name, '', code, tel);
    for (const [county, k] of city.counties) {
      if (!k.code) problems.push(`no postal code for ${prov} ${name} ${county}`);
      emitPlace(prov, name, county, k.code, k.tel || tel);
    }
  }
}
if (args.includes('--derived')) console.log(derived.join('\n'));

for (const [continent, country, tel] of readTsv(join(here, 'abroad.tsv'))) {
  if (!CONTINENTS.includes(continent)) problems.push(`unknown continent ${continent}`);
  emit(continent, country, tel, '', initials(country.replace(/（.*?）/g, '')));
}

for (const p of PROVINCES) {
  if (!rows.some((r) => r[0] === p)) problems.push(`no rows for ${p}`);
}

const text = 'code_province,code_city,code_tel,code_code,code_py\n'
  + rows.map((r) => r.join(',')).join('\n') + '\n';
if (problems.length) {
  console.error(problems.join('\n'));
  console.error(`${problems.length} problem(s); ${outFile} left unchanged`);
  process.exit(1);
}
if (args.includes('--check')) {
  const same = existsSync(outFile) && readFileSync(outFile, 'utf8') === text;
  console.log(same ? `${outFile} is up to date` : `${outFile} differs from what the lists give`);
  process.exit(same ? 0 : 1);
}
writeFileSync(outFile, text);
console.log(`${rows.length} rows -> ${outFile}`);
