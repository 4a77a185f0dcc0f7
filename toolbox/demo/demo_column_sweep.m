function r = demo_column_sweep(data, opts)
%DEMO_COLUMN_SWEEP  A large image swept column by column.
%   R = DEMO_COLUMN_SWEEP(DATA, OPTS) lays test images out as a mosaic,
%   gathers the 5 x 5 patches of one image column at a time with
%   PATCH_GATHER_COLUMN to map the local contrast, checks that the last
%   column equals the matching slice of PATCH_GATHER's full gather, and that
%   PATCH_GATHER_COLUMN_SUBSAMPLED's thinned 9 x 9 windows are the matching
%   subset of the full ones. R has the contrast map, both checks (true when
%   they hold) and the time.
if nargin < 2, opts = demo_options(); end
t0 = tic();
rad = 2;
R = int32(rad); C1 = int32(1);
if opts.quick, tiles = 8; else, tiles = 20; end
mosaic = zeros(28 * tiles);
for i = 1:tiles
  for j = 1:tiles
    mosaic((i-1)*28+(1:28), (j-1)*28+(1:28)) = reshape(data.Xte(:, (i-1)*tiles + j), 28, 28);
  end
end
Hm = size(mosaic, 1);
img = demo_bordered(mosaic(:), rad, Hm, Hm);
contrast = zeros(Hm);
for c = 1:Hm
  Pc = patch_gather_column_fresh(img, R, int32(Hm), int32(Hm), C1, int32(c));
  contrast(:, c) = std(Pc, 0, 1)';
end
Pall = patch_gather_fresh(img, R, int32(Hm), int32(Hm), C1);
r.same_column = isequal(Pall(:, (Hm-1)*Hm + (1:Hm)), Pc);
% thinned 9 x 9 windows (every second pixel of radius 4) for one column
img4 = demo_bordered(mosaic(:), 4, Hm, Hm);
Pt = patch_gather_column_subsampled_fresh(img4, int32(4), int32(Hm), int32(Hm), C1, int32(1), int32(2));
Pf = patch_gather_column_fresh(img4, int32(4), int32(Hm), int32(Hm), C1, int32(1));
thin = reshape(1:81, 9, 9);
thin = thin(1:2:9, 1:2:9);
r.same_thin = isequal(Pt, Pf(thin(:), :));
r.contrast = contrast;
r.time = toc(t0);
demo_say('   swept a %d x %d mosaic column by column with patch_gather_column: local contrast map (%.1f s)\n', ...
         Hm, Hm, r.time);
demo_say('   last column equals the full gather''s: %s; thinned 9 x 9 patches equal the full ones'' subset: %s\n', ...
         yesno(r.same_column), yesno(r.same_thin));
end

function s = yesno(b)
if b, s = 'yes'; else, s = 'no'; end
end
