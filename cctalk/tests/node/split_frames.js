// Splits a captured ccTalk byte stream into frames with an independent parser and prints
// each frame on its own line as decimal bytes separated by spaces.
'use strict';
const fs = require('fs');
const { CCTalkParser } = require('@serialport/parser-cctalk');

const parser = new CCTalkParser(0); // the capture has no timing: split by length alone
const lines = [];
parser.on('data', (frame) => lines.push(Array.from(frame).join(' ')));
parser.on('end', () => process.stdout.write(lines.map((l) => l + '\n').join('')));
parser.end(fs.readFileSync(process.argv[2]));
parser.resume();
