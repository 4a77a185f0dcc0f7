% The IDX reader, on small files written here.

%!function write_idx (file, type_code, dims, data, prec)
%!  fid = fopen (file, "w", "ieee-be");
%!  fwrite (fid, [0 0 type_code numel(dims)], "uint8");
%!  fwrite (fid, dims, "int32");
%!  fwrite (fid, data, prec);
%!  fclose (fid);
%!endfunction

%!test
%! d = tempname (); mkdir (d);
%! unwind_protect
%!   % two 2 x 3 images: IDX stores the last dimension fastest
%!   imgs = uint8 (cat (3, [1 2 3; 4 5 6], [7 8 9; 10 11 12]));   % 2 x 3 x 2: image k is imgs(:,:,k)
%!   stream = [];
%!   for k = 1:2, stream = [stream, reshape(imgs(:,:,k)', 1, [])]; end
%!   write_idx (fullfile (d, "img"), 8, [2 2 3], stream, "uint8");
%!   A = nanomex_read_idx (fullfile (d, "img"));
%!   assert (class (A), "uint8");
%!   assert (size (A), [2 2 3]);
%!   assert (squeeze (A(1, :, :)), imgs(:, :, 1));
%!   assert (squeeze (A(2, :, :)), imgs(:, :, 2));
%!   % labels, gzipped
%!   write_idx (fullfile (d, "lab"), 8, 5, [3 1 4 1 5], "uint8");
%!   gzip (fullfile (d, "lab"));
%!   assert (nanomex_read_idx (fullfile (d, "lab.gz")), uint8([3; 1; 4; 1; 5]));
%!   % nothing is unpacked beside the .gz: a file of the unpacked name there
%!   % is neither overwritten nor moved (nor is a second session's)
%!   write_idx (fullfile (d, "lab"), 8, 2, [9 9], "uint8");
%!   assert (nanomex_read_idx (fullfile (d, "lab.gz")), uint8([3; 1; 4; 1; 5]));
%!   assert (nanomex_read_idx (fullfile (d, "lab")), uint8([9; 9]));
%!   % a signed 32-bit vector
%!   write_idx (fullfile (d, "i32"), 12, 3, [-2 0 70000], "int32");
%!   assert (nanomex_read_idx (fullfile (d, "i32")), int32([-2; 0; 70000]));
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (d, "s");
%! end_unwind_protect

%!test
%! % every element type, from bytes written out by hand (big-endian), as a
%! % 2 x 2 array stored row by row: a wrong signedness, width or byte order
%! % changes the values or the class
%! cases = {
%!    8, "00 7F 80 FF", uint8([0 127; 128 255])
%!    9, "80 FF 00 7F", int8([-128 -1; 0 127])
%!   11, "8000 FFFE 0102 7FFF", int16([-32768 -2; 258 32767])
%!   12, "80000000 FFFFFFFE 01020304 7FFFFFFF", int32([-2147483648 -2; 16909060 2147483647])
%!   13, "BFC00000 3DCCCCCD 00000001 7F800000", single([-1.5 0.1; 2^-149 Inf])
%!   14, "C000000000000000 3FB999999999999A 0000000000000001 7FEFFFFFFFFFFFFF", [-2 0.1; 2^-1074 realmax]
%! };
%! d = tempname (); mkdir (d);
%! unwind_protect
%!   for c = 1:rows (cases)
%!     [code, hex, want] = cases{c, :};
%!     hex(hex == " ") = [];
%!     file = fullfile (d, sprintf ("type%02x", code));
%!     write_idx (file, code, [2 2], hex2dec (reshape (hex, 2, [])'), "uint8");
%!     A = nanomex_read_idx (file);
%!     assert (class (A), class (want), sprintf ("type 0x%02X", code));
%!     assert (isequal (A, want), sprintf ("type 0x%02X: got %s", code, mat2str (double (A))));
%!   end
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (d, "s");
%! end_unwind_protect

%!test
%! % files that are not what their header says, each refused with its own
%! % reason and a message naming the file: the header of a 3-element uint8
%! % vector (0 0 8 1, then 3) with one byte wrong, cut short, or followed by
%! % fewer or more bytes than it gives
%! ok = [0 0 8 1, 0 0 0 3];
%! cases = {
%!   "first byte",                    [1 0 8 1, 0 0 0 3, 7 8 9],   "badMagic"
%!   "second byte",                   [0 8 8 1, 0 0 0 3, 7 8 9],   "badMagic"
%!   "type byte",                     [0 0 10 1, 0 0 0 3, 7 8 9],  "elementType"
%!   "no dimensions",                 [0 0 8 0, 0 0 0 3, 7 8 9],   "dimensionCount"
%!   "two dimensions, one written",   [0 0 8 2, 0 0 0 3, 7 8 9],   "truncatedHeader"
%!   "two dimensions, the second data", [0 0 8 2, 0 0 0 3, 1:12],  "truncatedData"
%!   "one dimension of two written",  [0 0 8 1, 0 0 0 2, 0 0 0 2, 1 2 3 4], "extraData"
%!   "empty",                         [],                          "truncatedHeader"
%!   "three magic bytes",             [0 0 8],                     "truncatedHeader"
%!   "cut inside a dimension",        [0 0 8 1, 0 0],              "truncatedHeader"
%!   "negative dimension",            [0 0 8 1, 255 255 255 255],  "dimensionSize"
%!   "two of three elements",         [ok, 7 8],                   "truncatedData"
%!   "no element of three",           ok,                          "truncatedData"
%!   "four elements for three",       [ok, 7 8 9 10],              "extraData"
%! };
%! d = tempname (); mkdir (d);
%! unwind_protect
%!   file = fullfile (d, "whole");
%!   fid = fopen (file, "w"); fwrite (fid, [ok, 7 8 9], "uint8"); fclose (fid);
%!   assert (nanomex_read_idx (file), uint8 ([7; 8; 9]));
%!   for c = 1:rows (cases)
%!     [what, bytes, reason] = cases{c, :};
%!     file = fullfile (d, sprintf ("case%02d", c));
%!     fid = fopen (file, "w"); fwrite (fid, bytes, "uint8"); fclose (fid);
%!     try
%!       expect_error (["nanomex:nanomex_read_idx:" reason], @() nanomex_read_idx (file), ...
%!                     regexptranslate ("escape", file));
%!     catch err
%!       error ("%s: %s", what, err.message);
%!     end
%!   end
%!   % a gzipped file's message names it, not its unpacked copy
%!   gzip (file);
%!   expect_error ("nanomex:nanomex_read_idx:extraData", @() nanomex_read_idx ([file ".gz"]), ...
%!                 [regexptranslate("escape", [file ".gz"]) " goes on"]);
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (d, "s");
%! end_unwind_protect

%!error id=nanomex:nanomex_read_idx:cannotOpen nanomex_read_idx (tempname ())
%!error id=nanomex:nanomex_read_idx:cannotOpen nanomex_read_idx ([tempname() ".gz"])
